#include "platform/desktop_gtk_alert.h"

#include <gmodule.h>

#include <utility>

#include "platform/glib_handles.h"
#include "platform/gtk_alert_module.h"

#ifndef QUILLANE_ALERT_MODULE_DIR_FROM_BINDIR
#error "QUILLANE_ALERT_MODULE_DIR_FROM_BINDIR names the installed module folder relative to bindir"
#endif

namespace quillane {

namespace {

struct ModuleClose {
  void operator()(GModule* module) const { g_module_close(module); }
};
using Module = std::unique_ptr<GModule, ModuleClose>;

class GtkAlertPresenter final : public AlertPresenter {
 public:
  GtkAlertPresenter(std::vector<std::string> modulePaths, AlertPresenter& fallback)
      : modulePaths_(std::move(modulePaths)), fallback_(fallback) {}

  void runModal(const std::string& title, const std::string& text) override {
    if (gtkUsable_) {
      const QuillaneGtkAlertRun run = entryPoint();
      if (run != nullptr && run(title.c_str(), text.c_str()) != 0) {
        return;
      }
      gtkUsable_ = false;  // no module, or no display: every later alert goes the same way
    }
    fallback_.runModal(title, text);
  }

 private:
  QuillaneGtkAlertRun entryPoint() {
    if (module_) {
      return run_;
    }
    for (const std::string& path : modulePaths_) {
      Module module(g_module_open(path.c_str(), G_MODULE_BIND_LOCAL));
      gpointer symbol = nullptr;
      if (module && g_module_symbol(module.get(), QUILLANE_GTK_ALERT_ENTRY, &symbol) &&
          symbol != nullptr) {
        // GTK registers types and hooks that cannot be taken back: the module never unloads.
        g_module_make_resident(module.get());
        module_ = std::move(module);
        run_ = reinterpret_cast<QuillaneGtkAlertRun>(symbol);
        return run_;
      }
    }
    return nullptr;
  }

  std::vector<std::string> modulePaths_;
  AlertPresenter& fallback_;
  Module module_;
  QuillaneGtkAlertRun run_ = nullptr;
  bool gtkUsable_ = true;
};

}  // namespace

std::vector<std::string> gtkAlertModulePaths(const std::string& executablePath) {
  const std::string::size_type slash = executablePath.rfind('/');
  if (slash == std::string::npos) {
    return {};
  }
  const std::string folder = executablePath.substr(0, slash + 1);
  return {folder + kGtkAlertModuleName,
          folder + QUILLANE_ALERT_MODULE_DIR_FROM_BINDIR + "/" + kGtkAlertModuleName};
}

std::string currentExecutablePath() {
  GError* raw = nullptr;
  const glib::String path(g_file_read_link("/proc/self/exe", &raw));
  const glib::Error error(raw);
  return path ? std::string(path.get()) : std::string();
}

std::unique_ptr<AlertPresenter> makeGtkAlertPresenter(std::vector<std::string> modulePaths,
                                                      AlertPresenter& fallback) {
  return std::make_unique<GtkAlertPresenter>(std::move(modulePaths), fallback);
}

}  // namespace quillane
