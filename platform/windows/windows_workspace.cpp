#include "platform/windows/windows_workspace.h"

#include <windows.h>
// windows.h first: the shell headers rely on its types.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/wide_strings.h"

namespace quillane {

namespace {

struct ItemList {
  explicit ItemList(PIDLIST_ABSOLUTE list) : list(list) {}
  ~ItemList() {
    if (list != nullptr) {
      CoTaskMemFree(list);
    }
  }
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  PIDLIST_ABSOLUTE list;
};

// ShellExecuteW's result is an HINSTANCE for compatibility; above 32 means success.
bool openFolder(const std::wstring& folder) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

// The folder that holds `path`: everything before its last "/" ("G:" for "G:/x", a drive root).
std::string enclosingFolder(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

class WindowsWorkspace final : public Workspace {
 public:
  explicit WindowsWorkspace(AlertPresenter& alerts) : alerts_(alerts) {}
  ~WindowsWorkspace() override {
    if (comReady_) {
      CoUninitialize();
    }
  }

  bool open(const FileURL& folder) override {
    initialiseCom();  // ShellExecuteW may hand the call to a shell extension that needs COM
    return openOrSay(folder.path());
  }

  void reveal(const std::vector<FileURL>& items) override {
    initialiseCom();
    for (const FileURL& item : items) {
      const std::wstring path = windows::windowsPath(item.path());
      PIDLIST_ABSOLUTE parsed = nullptr;
      if (SHParseDisplayName(path.c_str(), nullptr, &parsed, 0, nullptr) == S_OK) {
        const ItemList list(parsed);
        // With no children named, the list is the item itself: its folder opens, it selected.
        if (SHOpenFolderAndSelectItems(list.list, 0, nullptr, 0) == S_OK) {
          continue;
        }
      }
      openOrSay(enclosingFolder(item.path()));
    }
  }

 private:
  bool openOrSay(const std::string& folder) {
    if (openFolder(windows::windowsPath(folder))) {
      return true;
    }
    // The path as Windows writes it.
    std::string shown = folder.size() == 2 ? folder + "/" : folder;
    std::replace(shown.begin(), shown.end(), '/', '\\');
    alerts_.runModal(kExplorerFailedTitle, AlertText(kExplorerFailedText).appendName(shown));
    return false;
  }

  void initialiseCom() {
    if (!comTried_) {
      comTried_ = true;
      const HRESULT result =
          CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
      comReady_ = SUCCEEDED(result);
    }
  }

  AlertPresenter& alerts_;
  bool comTried_ = false;
  bool comReady_ = false;
};

}  // namespace

std::unique_ptr<Workspace> makeWindowsWorkspace(AlertPresenter& alerts) {
  return std::make_unique<WindowsWorkspace>(alerts);
}

}  // namespace quillane
