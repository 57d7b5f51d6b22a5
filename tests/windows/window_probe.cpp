// A small Windows program of the Windows tests, run under Wine in the test's own prefix beside
// quillane.exe, that looks at the desktop's top-level windows the way a person would:
//
//   window_probe list                 one line per visible top-level window: class, tab, title;
//                                     for an Explorer window, a tab and its address bar's text
//   window_probe alert TIMEOUT_MS     waits for Quillane's alert (a dialog captioned "Quillane"),
//                                     prints its message on one line ("\n" for each line break),
//                                     then its icon on a line of its own ("icon: warning",
//                                     "information", "error", "question" or "none"),
//                                     and presses its OK button; exit status 1 when none came
//   window_probe close CLASS          closes every visible top-level window of that class
//   window_probe version PATH         the version resource of the program at PATH, one
//                                     "Name=value" line each (FileDescription, CompanyName,
//                                     FileVersion, ProductVersion, and Fixed for the numbers)
//   window_probe manifest PATH        the program's application manifest (RT_MANIFEST 1)
//   window_probe texts TITLE          the texts of the controls of the visible window titled
//                                     TITLE (spaces at the end of a title ignored), one a line
//   window_probe click TITLE TEXT     presses the button labelled TEXT in the window titled TITLE
//
// Output is UTF-8 on standard output. A console program: Wine passes its output through.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::wstring windowText(HWND window) {
  wchar_t buffer[4096] = {};
  GetWindowTextW(window, buffer, 4096);
  return buffer;
}

std::wstring className(HWND window) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, 256);
  return buffer;
}

// A window's title without the spaces that some pages add at its end.
std::wstring trimmedTitle(HWND window) {
  std::wstring title = windowText(window);
  while (!title.empty() && title.back() == L' ') {
    title.pop_back();
  }
  return title;
}

std::vector<HWND> visibleTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        if (IsWindowVisible(window)) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The text of the first descendant of `window` whose class is `childClass`, or "".
std::wstring descendantText(HWND window, const wchar_t* childClass) {
  struct Search {
    const wchar_t* childClass;
    std::wstring text;
  } search{childClass, {}};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        if (className(child) == search->childClass) {
          search->text = windowText(child);
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.text;
}

void printLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The message of a message box: its static text control (id 0xFFFF), with its line breaks shown
// as "\n" so that one alert is one line.
std::string alertMessage(HWND box) {
  const HWND text = GetDlgItem(box, 0xFFFF);
  std::string message = utf8(text != nullptr ? windowText(text) : L"");
  std::string escaped;
  for (const char c : message) {
    if (c == '\r') {
      continue;
    }
    escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return escaped;
}

// The pixels of a `width` by `height` picture: what `source` of the screen shows at (x, y), or,
// with `icon`, that icon drawn on `background`.
std::vector<COLORREF> pixels(int x, int y, int width, int height, HICON icon, COLORREF background) {
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  if (icon == nullptr) {
    BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
  } else {
    const HBRUSH brush = CreateSolidBrush(background);
    const RECT all{0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
  }
  std::vector<COLORREF> out;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      out.push_back(GetPixel(memory, column, row));
    }
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return out;
}

long distance(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  long sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    sum += std::abs(GetRValue(a[i]) - GetRValue(b[i])) +
           std::abs(GetGValue(a[i]) - GetGValue(b[i])) +
           std::abs(GetBValue(a[i]) - GetBValue(b[i]));
  }
  return sum;
}

// Which of the system's icons the message box shows: the picture of its icon control (the static
// control with SS_ICON) on the screen, against each icon that MessageBoxW may load drawn on the
// same background; the nearest one. (Icon handles cannot be compared: each process has its own.)
std::string alertIcon(HWND box) {
  HWND control = nullptr;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM found) -> BOOL {
        if (className(child) == L"Static" &&
            (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
          *reinterpret_cast<HWND*>(found) = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&control));
  if (control == nullptr || !IsWindowVisible(control)) {
    return "none";
  }
  RECT place{};
  GetWindowRect(control, &place);
  const int width = GetSystemMetrics(SM_CXICON);
  const int height = GetSystemMetrics(SM_CYICON);
  // The box may be shown before it is painted: wait for the icon to be drawn (a picture of more
  // than one colour), for at most 5 s.
  std::vector<COLORREF> shown;
  for (int attempt = 0; attempt < 250; ++attempt) {
    shown = pixels(place.left, place.top, width, height, nullptr, 0);
    if (std::any_of(shown.begin(), shown.end(),
                    [&](COLORREF pixel) { return pixel != shown.front(); })) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const COLORREF background = shown.front();  // an icon's corner is transparent
  const struct {
    int id;
    const char* name;
  } icons[] = {{32515, "warning"}, {32516, "information"}, {32513, "error"}, {32514, "question"}};
  std::string nearest = "none";
  long best = -1;
  for (const auto& icon : icons) {
    const long apart = distance(
        shown,
        pixels(0, 0, width, height, LoadIconW(nullptr, MAKEINTRESOURCEW(icon.id)), background));
    if (best < 0 || apart < best) {
      best = apart;
      nearest = icon.name;
    }
  }
  return nearest;
}

int waitForAlert(long timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const HWND window : visibleTopLevelWindows()) {
      if (className(window) == L"#32770" && windowText(window) == L"Quillane") {
        printLine(alertMessage(window));
        printLine("icon: " + alertIcon(window));
        const HWND ok = GetDlgItem(window, IDOK);
        if (ok != nullptr) {
          SendMessageW(ok, BM_CLICK, 0, 0);
        } else {
          PostMessageW(window, WM_COMMAND, IDOK, 0);
        }
        // Gone before the next alert is looked for, so that one alert is never counted twice.
        for (int i = 0; i < 100 && IsWindow(window) && IsWindowVisible(window); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 1;
}

int printVersion(const wchar_t* path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  std::vector<unsigned char> data(size);
  if (size == 0 || GetFileVersionInfoW(path, 0, size, data.data()) == 0) {
    return 1;
  }
  struct Translation {
    WORD language;
    WORD codePage;
  }* translation = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                     reinterpret_cast<void**>(&translation), &length) == 0 ||
      length < sizeof(Translation)) {
    return 1;
  }
  wchar_t block[64];
  std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language,
                translation->codePage);
  for (const wchar_t* name : {L"FileDescription", L"CompanyName", L"FileVersion", L"ProductVersion",
                              L"OriginalFilename"}) {
    wchar_t* value = nullptr;
    if (VerQueryValueW(data.data(), (std::wstring(block) + name).c_str(),
                       reinterpret_cast<void**>(&value), &length) != 0) {
      printLine(utf8(name) + "=" + utf8(value));
    }
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) != 0) {
    printLine("Fixed=" + std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
              std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
              std::to_string(LOWORD(fixed->dwFileVersionLS)));
  }
  std::fflush(stdout);
  return 0;
}

int printManifest(const wchar_t* path) {
  const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    return 1;
  }
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  const HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  if (loaded == nullptr) {
    FreeLibrary(module);
    return 1;
  }
  std::fwrite(LockResource(loaded), 1, SizeofResource(module, resource), stdout);
  std::fflush(stdout);
  FreeLibrary(module);
  return 0;
}

int printTexts(const wchar_t* title) {
  for (const HWND window : visibleTopLevelWindows()) {
    if (trimmedTitle(window) != title) {
      continue;
    }
    EnumChildWindows(
        window,
        [](HWND child, LPARAM) -> BOOL {
          if (IsWindowVisible(child)) {
            const std::string text = utf8(windowText(child));
            if (!text.empty()) {
              printLine(text);
            }
          }
          return TRUE;
        },
        0);
    return 0;
  }
  return 1;
}

int clickButton(const wchar_t* title, const wchar_t* label) {
  for (const HWND window : visibleTopLevelWindows()) {
    if (trimmedTitle(window) != title) {
      continue;
    }
    struct Search {
      const wchar_t* label;
      HWND button;
    } search{label, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
          auto* search = reinterpret_cast<Search*>(data);
          if (className(child) == L"Button" && windowText(child) == search->label) {
            search->button = child;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.button == nullptr) {
      return 1;
    }
    PostMessageW(search.button, BM_CLICK, 0, 0);
    return 0;
  }
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"list") {
    for (const HWND window : visibleTopLevelWindows()) {
      // Explorer's address bar (a ComboBoxEx) names the folder that its window shows.
      const std::wstring kind = className(window);
      std::string line = utf8(kind) + "\t" + utf8(windowText(window));
      if (kind == L"ExplorerWClass") {
        line += "\t" + utf8(descendantText(window, L"ComboBoxEx32"));
      }
      printLine(line);
    }
    return 0;
  }
  if (command == L"alert" && argc > 2) {
    return waitForAlert(std::wcstol(argv[2], nullptr, 10));
  }
  if (command == L"close" && argc > 2) {
    for (const HWND window : visibleTopLevelWindows()) {
      if (className(window) == argv[2]) {
        PostMessageW(window, WM_CLOSE, 0, 0);
      }
    }
    return 0;
  }
  if (command == L"version" && argc > 2) {
    return printVersion(argv[2]);
  }
  if (command == L"manifest" && argc > 2) {
    return printManifest(argv[2]);
  }
  if (command == L"texts" && argc > 2) {
    return printTexts(argv[2]);
  }
  if (command == L"click" && argc > 3) {
    return clickButton(argv[2], argv[3]);
  }
  std::fputs(
      "usage: window_probe list | alert TIMEOUT_MS | close CLASS | version PATH | manifest PATH"
      " | texts TITLE | click TITLE TEXT\n",
      stderr);
  return 2;
}
