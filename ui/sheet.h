// Modal dialogs, the property sheet and its pages.
#pragma once
#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

// A modal dialog with a result. The buttons with ids kIdOk and kIdCancel end it through OnOK
// and OnCancel unless the message map takes their clicks first.
class Dialog : public Window {
 public:
  explicit Dialog(std::vector<ControlTemplate> tmpl = {}, std::string caption = "");
  // Creates the dialog, runs it until EndDialog, destroys it and returns the result
  // (-1 when it could not be created).
  int DoModal(Window* owner = nullptr);
  void EndDialog(int result);
  bool IsEnded() const { return m_ended; }
  int Result() const { return m_result; }
  virtual void OnOK();
  virtual void OnCancel();
  // The close box of the window: OnCancel.
  virtual void OnClose() { OnCancel(); }
  // Window styles a dialog may add before it is shown: a minimise box, staying above others.
  void AddMinimizeBox() { m_bMinimizeBox = true; }
  void SetTopmost(bool topmost) { m_bTopmost = topmost; }
  bool HasMinimizeBox() const { return m_bMinimizeBox; }
  bool IsTopmost() const { return m_bTopmost; }
  // Escape clicks Cancel (or runs OnCancel without one); Enter clicks the default button, the
  // focused push button, or OK (OnOK without one). A disabled button takes no key.
  bool OnDefaultKey(int key, int modifiers) override;
  // The default push button's id, kIdOk when no button has the style.
  int GetDefID() const;
  // A dialog taller than the screen shortens its tallest list (ui/geometry.h).
  void BeforeCreateWindow() override;

 protected:
  bool HandleEvent(int id, Event event) override;

 private:
  bool m_ended = false;
  int m_result = kIdCancel;
  bool m_bMinimizeBox = false;
  bool m_bTopmost = false;
};

class PropertySheet;

// One tab of a sheet. Its window is created when it is first shown.
class PropertyPage : public Window {
 public:
  explicit PropertyPage(std::string caption, std::vector<ControlTemplate> tmpl = {});
  // A page that goes before its sheet leaves the sheet's list.
  ~PropertyPage() override;
  const std::string& Caption() const { return m_tabCaption; }
  PropertySheet* Sheet() const { return m_sheet; }
  // The page became the active tab (after its OnInitDialog the first time).
  virtual bool OnSetActive() { return true; }
  // The page is about to lose the active tab; false keeps it in front.
  virtual bool OnKillActive() { return true; }

 private:
  friend class PropertySheet;
  std::string m_tabCaption;
  PropertySheet* m_sheet = nullptr;
};

struct SysMenuItem {
  int command;
  std::string text;
};

// The tabbed main window: pages in the order added, no standard buttons.
class PropertySheet : public Dialog {
 public:
  explicit PropertySheet(std::string caption);
  // Destroys the pages' windows before its own.
  ~PropertySheet() override;
  // Adds a page (not owned; it must outlive the sheet's window). Before or after Create.
  void AddPage(PropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  PropertyPage* GetPage(int index) const;
  int GetActiveIndex() const { return m_active; }
  PropertyPage* GetActivePage() const { return GetPage(m_active); }
  // Switches tabs: the current page may refuse in OnKillActive; false then.
  bool SetActivePage(int index);
  bool SetActivePage(PropertyPage* page);
  void SetTabText(int index, const std::string& text);
  std::string GetTabText(int index) const;

  void AppendSysMenu(int command, const std::string& text);
  const std::vector<SysMenuItem>& SysMenu() const { return m_sysMenu; }
  // A system command (close box, menu item): the default closes, maximises, restores.
  virtual void OnSysCommand(int command);
  // The window's close box.
  void OnClose() override { OnSysCommand(kScClose); }
  // The main window is no dialog to leave with Escape or Enter.
  bool OnDefaultKey(int, int) override { return false; }
  // Keeps the size set before creation; its pages scroll instead of fitting.
  void BeforeCreateWindow() override;
  // Where the window goes when it is restored from maximised: its size set before creation (or
  // 1024 x 768 without one), centred on the back end's work area.
  Rect NormalRect() const;
  void ShowMaximized(bool maximized);
  bool IsMaximized() const { return m_maximized; }
  bool IsMinimized() const { return m_minimized; }

  bool OnInitDialog() override;

 private:
  friend class PropertyPage;
  void ForgetPage(PropertyPage* page);

  std::vector<PropertyPage*> m_pages;
  std::vector<std::string> m_tabText;
  int m_active = -1;
  std::vector<SysMenuItem> m_sysMenu;
  bool m_maximized = false;
  bool m_minimized = false;
  Rect m_templateRect;
};

}  // namespace ui
