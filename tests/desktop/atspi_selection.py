# Prints what the accessibility tree of the desktop shows of the file managers' selection, one
# line each, tab-separated:
#   window<TAB>application<TAB>title
#   selected<TAB>application<TAB>names of the selected item and of what it holds, joined by "|"
#   status<TAB>application<TAB>text of a status bar
# Run on the session bus whose accessibility bus the applications use.
import sys

import pyatspi

# Selected things that are not files: menus, tabs, buttons.
NOT_ITEMS = {"menu item", "page tab", "radio menu item", "check menu item", "push button",
             "toggle button", "menu", "tab", "page tab list"}


def names(node, depth=0):
    found = []
    try:
        if node.name:
            found.append(node.name)
        if depth < 4:
            for i in range(min(node.childCount, 20)):
                found += names(node.getChildAtIndex(i), depth + 1)
    except Exception:
        pass
    return found


def walk(app, node, depth):
    if node is None or depth > 60:
        return
    try:
        state = node.getState()
        role = node.getRoleName()
        name = node.name or ""
        count = node.childCount
    except Exception:
        return
    if role == "frame":
        print("window\t%s\t%s" % (app, name))
    elif role == "status bar":
        print("status\t%s\t%s" % (app, name))
    if state.contains(pyatspi.STATE_SELECTED) and role not in NOT_ITEMS:
        print("selected\t%s\t%s" % (app, "|".join(names(node))))
    for i in range(min(count, 1000)):
        try:
            walk(app, node.getChildAtIndex(i), depth + 1)
        except Exception:
            pass


for application in pyatspi.Registry.getDesktop(0):
    if application is not None:
        walk(application.name, application, 0)
sys.stdout.flush()
