// What the toolkit's API does not reach on GTK: the theme's spacing and a check box's caption.
// The functions come from the GTK library the toolkit already loaded.
#include <dlfcn.h>

#include "ui/wx/wx_internal.h"

namespace ui::wx {

namespace {

template <class Fn>
Fn Gtk(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void CompactTheme() {
#ifdef __WXGTK3__
  // The theme spaces its widgets for a larger font than the templates were laid out for: its
  // padding and minimum heights would cut captions and text in the templates' rectangles.
  static const char kCss[] =
      "button { padding: 0 4px; min-height: 0; min-width: 0; }"
      "entry { padding: 0 3px; min-height: 0; }"
      "combobox button, combobox entry { padding: 0 2px; min-height: 0; }"
      "checkbutton, radiobutton { padding: 0; min-height: 0; }"
      "check, radio { min-width: 12px; min-height: 12px; margin: 0 1px 0 0; padding: 0; }"
      "checkbutton label, radiobutton label { padding: 0; margin: 0; }"
      "notebook tab { padding: 2px 8px; min-height: 0; }"
      "progressbar trough, progressbar progress { min-height: 6px; }";
  auto newProvider = Gtk<void* (*)()>("gtk_css_provider_new");
  auto load = Gtk<int (*)(void*, const char*, long, void**)>("gtk_css_provider_load_from_data");
  auto screen = Gtk<void* (*)()>("gdk_screen_get_default");
  auto add = Gtk<void (*)(void*, void*, unsigned)>("gtk_style_context_add_provider_for_screen");
  if (!newProvider || !load || !screen || !add || !screen()) return;
  void* provider = newProvider();
  if (!provider || !load(provider, kCss, -1, nullptr)) return;
  constexpr unsigned kPriorityApplication = 600;
  add(screen(), provider, kPriorityApplication);
#endif
}

void LetCaptionShrink(wxWindow* checkBox) {
#ifdef __WXGTK3__
  auto child = Gtk<void* (*)(void*)>("gtk_bin_get_child");
  auto isLabel = Gtk<unsigned long (*)()>("gtk_label_get_type");
  auto checkType = Gtk<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  auto ellipsize = Gtk<void (*)(void*, int)>("gtk_label_set_ellipsize");
  if (!child || !isLabel || !checkType || !ellipsize || !checkBox->GetHandle()) return;
  void* label = child(checkBox->GetHandle());
  constexpr int kEllipsizeEnd = 3;
  if (label && checkType(label, isLabel())) ellipsize(label, kEllipsizeEnd);
#else
  (void)checkBox;
#endif
}

}  // namespace ui::wx
