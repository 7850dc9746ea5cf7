// The preferences window of the answers player: the registered pages, each shown on the
// user's first step on it, their parameters set, pressed and read as the window shows them.
#include "preferences_window_internal.h"

#include <cmath>
#include <limits>
#include <optional>

#include "c4d.h"
#include "answers_steps_internal.h"

namespace host_gui {

namespace {

using hostapp::AnswerStep;
using hostapp::AnswerValue;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The page's parameter as its description shows it: the level (id and type) and settings.
struct ShownParameter {
  DescLevel level;
  const BaseContainer* settings = nullptr;
};

std::optional<ShownParameter> FindParameter(const Description& description, Int32 id) {
  Description& browsed = const_cast<Description&>(description);
  void* handle = browsed.BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID found, group;
  std::optional<ShownParameter> shown;
  while (!shown && browsed.GetNext(handle, &settings, found, group))
    if (found.GetDepth() == 1 && found[0].id == id) shown = ShownParameter{found[0], settings};
  browsed.BrowseFree(handle);
  return shown;
}

// The entries of a choice: "id text, ..." for messages.
std::string CycleEntries(const BaseContainer& cycle) {
  std::string entries;
  for (Int32 i = 0; i < cycle.GetCount(); ++i) {
    const GeData* text = cycle.GetIndexData(i);
    entries += (entries.empty() ? "" : ", ") + std::to_string(cycle.GetIndexId(i)) + " " +
               Quoted(text ? text->GetString().GetUtf8() : std::string());
  }
  return entries;
}

// The user's value as the parameter's type takes it; nothing, with why, when it does not.
std::optional<GeData> ValueFor(const ShownParameter& parameter, const AnswerValue& value, std::string& problem) {
  const BaseContainer* cycle = parameter.settings ? parameter.settings->GetContainerInstance(DESC_CYCLE) : nullptr;
  switch (parameter.level.dtype) {
    case DTYPE_BOOL:
      if (value.kind == AnswerValue::Kind::Bool) return GeData(Bool(value.flag));
      problem = "takes true or false";
      return std::nullopt;
    case DTYPE_LONG:
      if (cycle) {
        // A choice: an entry by its id or its text.
        for (Int32 i = 0; i < cycle->GetCount(); ++i) {
          const GeData* text = cycle->GetIndexData(i);
          const Int32 id = cycle->GetIndexId(i);
          if ((value.kind == AnswerValue::Kind::Number && value.number == id) ||
              (value.kind == AnswerValue::Kind::Text && text && text->GetString().GetUtf8() == value.text))
            return GeData(id);
        }
        problem = "has no such entry (" + CycleEntries(*cycle) + ")";
        return std::nullopt;
      }
      if (value.kind == AnswerValue::Kind::Number && value.number == std::floor(value.number) &&
          std::abs(value.number) <= std::numeric_limits<Int32>::max())
        return GeData(static_cast<Int32>(value.number));
      problem = "takes a whole number";
      return std::nullopt;
    case DTYPE_REAL:
      if (value.kind == AnswerValue::Kind::Number) return GeData(static_cast<Float>(value.number));
      problem = "takes a number";
      return std::nullopt;
    case DTYPE_STRING:
      if (value.kind == AnswerValue::Kind::Text) return GeData(String(value.text));
      problem = "takes a text";
      return std::nullopt;
    case DTYPE_FILENAME:
      // As typed into the field: a relative path or a variable stays as the user wrote it.
      if (value.kind == AnswerValue::Kind::Text) return GeData(Filename(String(value.text)));
      problem = "takes a file name";
      return std::nullopt;
    default:
      problem = "takes no value (a button or a text shown)";
      return std::nullopt;
  }
}

// What a parameter shows: a choice its entry's text, a switch "on" or "off", a text or file
// name as it stands, a number as typed.
std::string ShownText(const ShownParameter& parameter, const GeData& value) {
  const BaseContainer* cycle = parameter.settings ? parameter.settings->GetContainerInstance(DESC_CYCLE) : nullptr;
  switch (value.GetType()) {
    case DA_LONG: {
      if (parameter.level.dtype == DTYPE_BOOL) return value.GetBool() ? "on" : "off";
      if (cycle)
        if (const GeData* text = cycle->GetDataPointer(value.GetInt32())) return text->GetString().GetUtf8();
      return std::to_string(value.GetInt32());
    }
    case DA_REAL: return String::FloatToString(value.GetFloat()).GetUtf8();
    case DA_STRING: return value.GetString().GetUtf8();
    case DA_FILENAME: return value.GetFilename().GetString().GetUtf8();
    default: return "";
  }
}

}  // namespace

hosttest::PrefsPageWindow* PreferencesWindow::Reach(const AnswerStep& step, std::string& problem) {
  const AnswerStep::Preferences& named = step.preferences;
  BasePlugin* plugin = named.title.empty() ? FindPlugin(named.page, PLUGINTYPE_PREFS)
                                           : FindPluginByName(String(named.title), PLUGINTYPE_PREFS);
  if (!plugin) {
    std::string pages;
    for (BasePlugin* page : FilterPluginList(PLUGINTYPE_PREFS))
      pages += (pages.empty() ? "" : ", ") + Quoted(page->GetName().GetUtf8()) + " (" + std::to_string(page->GetID()) + ")";
    problem = "the preferences have no page " + step.DialogName() + " (pages: " + (pages.empty() ? "none" : pages) + ")";
    return nullptr;
  }
  std::unique_ptr<hosttest::PrefsPageWindow>& page = pages_[plugin->GetID()];
  if (!page) page = std::make_unique<hosttest::PrefsPageWindow>(plugin->GetID());
  if (!page->IsOpen() || !page->Initialized()) {
    problem = "the preferences page " + step.DialogName() + " could not be shown (its page refused to start)";
    pages_.erase(plugin->GetID());
    return nullptr;
  }
  return page.get();
}

std::string PreferencesWindow::Take(const AnswerStep& step) {
  std::string problem;
  hosttest::PrefsPageWindow* page = Reach(step, problem);
  if (!page) return problem;
  const std::string name = "parameter " + std::to_string(step.gadget) + " of the preferences page " + step.DialogName();
  const std::optional<ShownParameter> parameter = FindParameter(*page->GetDescription(), step.gadget);
  if (!parameter || parameter->level.dtype == DTYPE_GROUP || parameter->level.dtype == DTYPE_SEPARATOR)
    return "the preferences page " + step.DialogName() + " shows no parameter " + std::to_string(step.gadget);
  if (step.action == AnswerStep::Action::Read) {
    ApplicationOutput("host: the @ shows \"@\"", name, ShownText(*parameter, page->Get(step.gadget)));
    return "";
  }
  if (!page->IsEnabled(step.gadget)) return "the " + name + " is disabled";
  if (step.action == AnswerStep::Action::Press) {
    if (parameter->level.dtype != DTYPE_BUTTON) return "the " + name + " is no button";
    page->Press(step.gadget);
    return "";
  }
  const std::optional<GeData> value = ValueFor(*parameter, step.value, problem);
  if (!value) return "the " + name + " " + problem;
  if (!page->Set(step.gadget, *value)) return "the " + name + " refused the value";
  return "";
}

}  // namespace host_gui
