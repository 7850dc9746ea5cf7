/*
 * Turns description values, dictionaries and whole definitions into text. DumpDefinition writes
 * the info and then each entry through DumpDictionary, which hands each value to DumpValue; that
 * tries one concrete type after another and calls itself for nested lists. Tags and brackets keep
 * similar values of different types apart, such as "i32 5" and "i64 5".
 */
#include "DescriptionDump.h"

#include <map>
#include <sstream>

namespace {

// Answers false and leaves `out` alone when the value does not hold a T. Callers name T
// explicitly, which lets their captureless lambdas convert to the function pointer.
template <class T>
bool As(const maxon::Data& value, std::string& out, std::string (*format)(const T&)) {
  if (const T* typed = value.GetTypedPtr<T>()) return out = format(*typed), true;
  return false;
}

// The stream's default precision gives six significant digits, so 1.0 prints as 1 and a third as
// 0.333333; smaller differences do not show in a dump.
std::string Number(double v) {
  std::ostringstream text;
  text << v;
  return text.str();
}

}  // namespace

std::string DumpValue(const maxon::Data& value) {
  std::string out;
  if (value.IsEmpty()) return "<empty>";
  if (As<bool>(value, out, [](const bool& v) { return std::string(v ? "true" : "false"); })) return out;
  if (As<Int32>(value, out, [](const Int32& v) { return "i32 " + std::to_string(v); })) return out;
  if (As<Int64>(value, out, [](const Int64& v) { return "i64 " + std::to_string(v); })) return out;
  if (As<Float64>(value, out, [](const Float64& v) { return "f64 " + Number(v); })) return out;
  if (As<maxon::Id>(value, out, [](const maxon::Id& v) { return "id " + std::string(v.IsEmpty() ? "<null>" : v.GetCString()); })) return out;
  if (As<maxon::String>(value, out, [](const maxon::String& v) { return "\"" + v.GetUtf8() + "\""; })) return out;
  if (As<maxon::CString>(value, out, [](const maxon::CString& v) { return "'" + std::string(v.GetCString()) + "'"; }))
    return out;
  if (As<Vector>(value, out, [](const Vector& v) { return "vec(" + Number(v.x) + "," + Number(v.y) + "," + Number(v.z) + ")"; }))
    return out;
  if (As<maxon::Color>(value, out, [](const maxon::Color& v) {
        return "col(" + Number(v.r) + "," + Number(v.g) + "," + Number(v.b) + ")";
      }))
    return out;
  if (As<maxon::ColorA>(value, out, [](const maxon::ColorA& v) {
        return "cola(" + Number(v.r) + "," + Number(v.g) + "," + Number(v.b) + "," + Number(v.a) + ")";
      }))
    return out;
  // The text is longer than its opening bracket once an id has been added, so commas fall only
  // between ids: a and b give [a,b].
  if (As<std::vector<maxon::Id>>(value, out, [](const std::vector<maxon::Id>& v) {
        std::string s = "[";
        for (const maxon::Id& id : v) s += (s.size() > 1 ? "," : "") + std::string(id.GetCString());
        return s + "]";
      }))
    return out;
  // Each value goes back through DumpValue, so lists inside lists come out nested.
  if (As<std::vector<std::pair<maxon::Id, maxon::Data>>>(value, out, [](const std::vector<std::pair<maxon::Id, maxon::Data>>& v) {
        std::string s = "{";
        for (const auto& [id, data] : v) s += (s.size() > 1 ? "," : "") + std::string(id.GetCString()) + ":" + DumpValue(data);
        return s + "}";
      }))
    return out;
  // A type without a formatter shows only its type id, so two different values of it dump alike.
  return "<" + std::string(value.GetType().GetId().GetCString()) + ">";
}

std::string DumpDictionary(const maxon::DataDictionary& dictionary) {
  std::string line;
  for (const maxon::Id& key : dictionary.GetKeys()) {
    std::string name = key.GetCString();
    // Prefixes are cut only at the start of the key, which keeps the lines short:
    // "net.maxon.description.x" becomes "x".
    for (const char* prefix : {"net.maxon.description.", "net.maxon.node.attribute.", "com.quandrel.ostrel."})
      if (name.rfind(prefix, 0) == 0) name = name.substr(std::string(prefix).size());
    line += (line.empty() ? "" : " ") + name + "=" + DumpValue(*dictionary.Find(key));
  }
  return line;
}

std::string DumpDefinition(const maxon::DataDescriptionDefinition& definition) {
  std::string text = "info: " + DumpDictionary(definition.GetInfo()) + "\n";
  for (maxon::Int i = 0; i < definition.GetEntryCount(); ++i) text += DumpDictionary(definition.GetEntry(i)) + "\n";
  return text;
}
