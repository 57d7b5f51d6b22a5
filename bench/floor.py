#!/usr/bin/env python3
"""A plain Python program that answers one link on the happy path, for comparison.

    HOME=fixture python3 bench/floor.py 'tessaline://open?id=ID'

The same work as quillane_floor: list the mounts and the account folders, run the lookup query
once on a read-only connection (immutable for a WAL database at rest, as Quillane opens it), list
the mount's subfolders (os.scandir gives the entry kind without a stat), test each start folder,
walk the chain, print the terminal line.
"""
import os
import sqlite3
import sys
import urllib.parse

QUERY = (
    "WITH RECURSIVE chain(sid, depth) AS (\n"
    "  SELECT stable_id, 0 FROM items WHERE id = ?1 AND trashed = 0\n"
    "  UNION ALL\n"
    "  SELECT p.parent_stable_id, c.depth + 1 FROM chain c\n"
    "  JOIN stable_parents p ON p.item_stable_id = c.sid\n"
    "   AND p.parent_stable_id = (SELECT MIN(parent_stable_id) FROM stable_parents WHERE "
    "item_stable_id = c.sid)\n"
    "  WHERE c.depth < 64)\n"
    "SELECT i.local_title, i.is_folder FROM chain c JOIN items i ON i.stable_id = c.sid ORDER BY "
    "c.depth DESC;"
)


def resting_wal(path):
    """Whether a database is in WAL mode (header bytes 18 and 19 are 2) with neither a -wal nor a
    -shm file beside it. Such a database is opened as immutable, as Quillane does, so that reading
    it leaves no side files behind."""
    try:
        with open(path, "rb") as database:
            header = database.read(20)
    except OSError:
        return False
    return (len(header) == 20 and header.startswith(b"SQLite format 3\0")
            and header[18] == 2 and header[19] == 2
            and not os.path.exists(path + "-wal") and not os.path.exists(path + "-shm"))


def subfolders(folder):
    try:
        with os.scandir(folder) as entries:
            found = [e.path for e in entries if not e.name.startswith(".") and e.is_dir()]
    except OSError:
        return []
    return sorted(found, key=os.fsencode)


def main():
    home = os.environ.get("HOME")
    if len(sys.argv) < 2 or not home:
        return
    link = sys.argv[1]
    at = link.find("id=")
    identifier = link[at + 3:] if at >= 0 else ""
    mounts = [m for m in subfolders(os.path.join(home, "Library/CloudStorage"))
              if os.path.basename(m).startswith("GoogleDrive-")]
    titles, is_file = [], False
    for account in subfolders(os.path.join(home, "Library/Application Support/Google/DriveFS")):
        path = os.path.join(account, "metadata_sqlite_db")
        if not os.path.isfile(path):
            continue
        mode = "?immutable=1" if resting_wal(path) else "?mode=ro"
        try:
            db = sqlite3.connect("file:" + urllib.parse.quote(path) + mode, uri=True,
                                 timeout=3.0)
            for title, is_folder in db.execute(QUERY, (identifier,)):
                if title is not None:
                    titles.append(title.replace("/", ":"))
                is_file = not is_folder
            db.close()
        except sqlite3.Error:
            pass
        if titles:
            break
    if not titles:
        return
    file_name = titles.pop() if is_file else ""
    for mount in mounts:
        starts = [os.path.join(s, titles[0]) for s in subfolders(mount)]
        starts.append(os.path.join(mount, titles[0]))
        for folder in starts:
            if not os.path.isdir(folder):
                continue
            k = 1
            while k < len(titles) and os.path.isdir(os.path.join(folder, titles[k])):
                folder = os.path.join(folder, titles[k])
                k += 1
            if k == len(titles):
                item = os.path.join(folder, file_name)
                if is_file and os.path.exists(item):
                    print("reveal\t" + item, flush=True)
                else:
                    print("open\t" + folder, flush=True)
                return


if __name__ == "__main__":
    main()
