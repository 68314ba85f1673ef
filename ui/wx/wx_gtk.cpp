// What the toolkit's API does not reach on GTK: the theme's spacing and a check box's caption.
// The functions come from the GTK library the toolkit already loaded.
#include <dlfcn.h>

#include <utility>

#include "ui/wx/wx_internal.h"

namespace ui::wx {

namespace {

template <class Fn>
Fn Gtk(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

#ifdef __WXGTK3__
// The hook of one combo, owned by its widget (freed with it).
struct DropDownHook {
  std::function<bool()> notice;
  void* combo = nullptr;
  unsigned noticedAt = 0;  // the press that delivered it: its popup needs no second one
};

unsigned CurrentEventTime() {
  auto now = Gtk<unsigned (*)()>("gtk_get_current_event_time");
  return now ? now() : 0;
}

using GCallback = void (*)();
using ConnectFn = unsigned long (*)(void*, const char*, GCallback, void*, void*, int);

bool PopupShown(void* combo) {
  auto get = Gtk<void (*)(void*, const char*, ...)>("g_object_get");
  int shown = 0;
  if (get) get(combo, "popup-shown", &shown, nullptr);
  return shown != 0;
}

// Keyboard (Alt+Down) and programmatic opens: the "popup" action signal, before its class
// handler opens the list.
void OnPopup(void* combo, void* data) {
  auto* hook = static_cast<DropDownHook*>(data);
  unsigned now = CurrentEventTime();
  if (now != 0 && now == hook->noticedAt) return;
  if (PopupShown(combo) || hook->notice()) return;
  // Still empty: no empty strip.
  auto stop = Gtk<void (*)(void*, const char*)>("g_signal_stop_emission_by_name");
  if (stop) stop(combo, "popup");
}

// A click on the arrow: the menu opens from the button's press handler, not through "popup";
// the button's "event" signal comes before it.
int OnButtonEvent(void* /*button*/, void* event, void* data) {
  auto* hook = static_cast<DropDownHook*>(data);
  auto type = Gtk<int (*)(const void*)>("gdk_event_get_event_type");
  auto button = Gtk<int (*)(const void*, unsigned*)>("gdk_event_get_button");
  constexpr int kButtonPress = 4;  // GDK_BUTTON_PRESS
  unsigned number = 0;
  if (!type || !button || type(event) != kButtonPress || !button(event, &number) || number != 1) {
    return 0;
  }
  if (PopupShown(hook->combo)) return 0;  // this click closes it
  bool entries = hook->notice();
  hook->noticedAt = CurrentEventTime();
  return entries ? 0 : 1;  // nothing to list: the press is taken, no empty strip opens
}

struct FindToggle {
  unsigned long toggleType = 0;
  int (*isA)(void*, unsigned long) = nullptr;
  void (*forall)(void*, void (*)(void*, void*), void*) = nullptr;
  unsigned long containerType = 0;
  void* found = nullptr;
};

void FindToggleIn(void* widget, void* data) {
  auto* find = static_cast<FindToggle*>(data);
  if (find->found) return;
  if (find->isA(widget, find->toggleType)) {
    find->found = widget;
  } else if (find->isA(widget, find->containerType)) {
    find->forall(widget, FindToggleIn, data);
  }
}
#endif

}  // namespace

bool HookDropDownNotice(wxWindow* combo, std::function<bool()> notice) {
#ifdef __WXGTK3__
  auto connect = Gtk<ConnectFn>("g_signal_connect_data");
  auto set = Gtk<void (*)(void*, const char*, ...)>("g_object_set");
  auto setData = Gtk<void (*)(void*, const char*, void*, void (*)(void*))>("g_object_set_data_full");
  auto isA = Gtk<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  auto toggleType = Gtk<unsigned long (*)()>("gtk_toggle_button_get_type");
  auto containerType = Gtk<unsigned long (*)()>("gtk_container_get_type");
  auto forall = Gtk<void (*)(void*, void (*)(void*, void*), void*)>("gtk_container_forall");
  void* widget = combo->GetHandle();
  if (!connect || !set || !setData || !isA || !toggleType || !containerType || !forall ||
      !widget || !Gtk<void*>("gdk_event_get_event_type") || !Gtk<void*>("gdk_event_get_button")) {
    return false;
  }
  FindToggle find;
  find.toggleType = toggleType();
  find.containerType = containerType();
  find.isA = isA;
  find.forall = forall;
  forall(widget, FindToggleIn, &find);
  if (!find.found) return false;
  auto* hook = new DropDownHook{std::move(notice), widget, 0};
  setData(widget, "zn-drop-down-hook", hook, [](void* p) { delete static_cast<DropDownHook*>(p); });
  // The toolkit greys the arrow of an empty list; these lists fill when they drop down.
  constexpr int kSensitivityOn = 1;  // GTK_SENSITIVITY_ON
  set(widget, "button-sensitivity", kSensitivityOn, nullptr);
  connect(widget, "popup", reinterpret_cast<GCallback>(OnPopup), hook, nullptr, 0);
  connect(find.found, "event", reinterpret_cast<GCallback>(OnButtonEvent), hook, nullptr, 0);
  return true;
#else
  (void)combo;
  (void)notice;
  return false;
#endif
}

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

void FlushDisplay() {
  auto display = Gtk<void* (*)()>("gdk_display_get_default");
  auto flush = Gtk<void (*)(void*)>("gdk_display_flush");
  if (display && flush && display()) flush(display());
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
