// The host's asset browser: its command opens a window that lists the installation's asset
// databases and every active one of the preferences by its repository's name, with the tree of
// categories and assets each holds, as the browser's tree shows them when it opens without a
// search.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_windows_internal.h"
#include "hostapp/host_windows.h"
#include "maxon/assets.h"

namespace host_gui {

namespace {

std::string DatabaseName(const maxon::AssetDatabaseStruct& database, const maxon::AssetRepositoryRef& repository) {
  if (!repository.IsEmpty())
    if (auto name = repository.GetRepositoryName(); name && !name.GetValue().IsEmpty())
      return name.GetValue().GetUtf8();
  return database._dbUrl.GetUrl().GetUtf8();
}

// One row of the browser's tree: a category (a folder) or an asset, under its category.
struct Row {
  std::string name;
  std::string id;
  std::string parent;  // the category's id; empty at the database's top
  bool category = false;
};

std::vector<Row> RowsOf(const maxon::AssetRepositoryRef& repository) {
  std::vector<Row> rows;
  if (repository.IsEmpty()) return rows;
  for (const maxon::Id& type : {maxon::ASSETTYPE_CATEGORY, maxon::ASSETTYPE_FILE}) {
    maxon::Result<std::vector<maxon::AssetDescription>> found = repository.FindAssets(type, maxon::Id(), maxon::String(), 0);
    if (!found) continue;
    for (const maxon::AssetDescription& asset : found.GetValue()) {
      Row row;
      row.id = asset.GetIdAndVersion().first.ToString().GetUtf8();
      const String name = asset.GetMetaString(maxon::ASSETMETA_NAME);
      row.name = name.IsEmpty() ? row.id : name.GetUtf8();
      if (maxon::Result<maxon::AssetMetaValue> category = asset.GetMetaData(maxon::ASSETMETA_CATEGORY); category)
        row.parent = category.GetValue().GetText().GetUtf8();
      row.category = type == maxon::ASSETTYPE_CATEGORY;
      rows.push_back(std::move(row));
    }
  }
  // A category that names one the database does not hold, or itself, is shown at the top.
  for (Row& row : rows)
    if (!row.parent.empty() && (row.parent == row.id || std::none_of(rows.begin(), rows.end(), [&](const Row& other) {
                                  return other.category && other.id == row.parent;
                                })))
      row.parent.clear();
  // Folders first, each group in name order, as the browser sorts its tree.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.category != b.category ? a.category : a.name < b.name;
  });
  return rows;
}

// The rows below the category, indented two spaces per level; a cycle of categories ends.
void AppendRows(const std::vector<Row>& rows, const std::string& parent, int depth, std::string& text) {
  constexpr int kDeepest = 32;
  if (depth > kDeepest) return;
  for (const Row& row : rows) {
    if (row.parent != parent) continue;
    text += "\n" + std::string(static_cast<size_t>(2 * depth), ' ') + row.name;
    if (row.category) AppendRows(rows, row.id, depth + 1, text);
  }
}

// The installation's databases (the built-in repository's), then the active ones of the
// preferences' list, each once.
std::string ShownContents() {
  std::string text;
  std::vector<maxon::Id> shown;
  const auto show = [&](const std::string& name, const maxon::AssetRepositoryRef& repository) {
    if (!repository.IsEmpty()) {
      if (std::find(shown.begin(), shown.end(), repository.GetId()) != shown.end()) return;
      shown.push_back(repository.GetId());
    }
    if (!text.empty()) text += "\n";
    text += name;
    AppendRows(RowsOf(repository), std::string(), 1, text);
  };
  for (const maxon::AssetRepositoryRef& repository : maxon::GetBuiltinRepository().GetDerived()) {
    auto name = repository.GetRepositoryName();
    show(name ? name.GetValue().GetUtf8() : repository.GetId().ToString().GetUtf8(), repository);
  }
  maxon::Result<std::vector<maxon::AssetDatabaseStruct>> databases = maxon::GetDatabases();
  if (databases)
    for (const maxon::AssetDatabaseStruct& database : databases.GetValue()) {
      if (!database._active) continue;
      const maxon::AssetRepositoryRef repository = maxon::FindRepository(database._dbUrl);
      show(DatabaseName(database, repository), repository);
    }
  return text.empty() ? "(no asset database)" : text;
}

class AssetBrowserWindow final : public GeDialog {
public:
  Bool CreateLayout() override {
    SetTitle(String("Asset Browser"));
    AddMultiLineEditText(hostapp::kAssetBrowserContents, BFH_SCALEFIT | BFV_SCALEFIT, 300, 400);
    return true;
  }
  Bool InitValues() override {
    Show();
    return true;
  }
  // What the window lists, read again: a database or asset added meanwhile shows.
  void Show() { SetString(hostapp::kAssetBrowserContents, String(ShownContents())); }
};

class AssetBrowserCommand final : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    ApplicationOutput("host: the asset browser opens on every active database");
    if (_window.IsOpen()) {
      _window.Show();
      return true;
    }
    return _window.Open(DLG_TYPE::ASYNC, hostapp::kAssetBrowserCommand, -1, -1, 300, 400);
  }

private:
  AssetBrowserWindow _window;
};

}  // namespace

Bool RegisterAssetBrowserCommand() {
  return RegisterCommandPlugin(hostapp::kAssetBrowserCommand, String("Asset Browser..."), 0, nullptr, String(),
                               new AssetBrowserCommand);
}

}  // namespace host_gui
