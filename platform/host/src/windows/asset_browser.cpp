// The host's asset browser: its command opens a window that lists the installation's asset
// databases, the user's preferences repository and every active database of the preferences by
// its repository's name, with the tree of categories and assets each holds, as the browser's
// tree shows them when it opens without a search: each asset once, in its newest version, by its
// name in the host's language.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "gui/answers/answers_steps_internal.h"
#include "host_windows_internal.h"
#include "hostapp/host_windows.h"
#include "maxon/assets.h"
#include "maxon/datadescriptiondefinition.h"
#include "maxon/urldata.h"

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
  maxon::Url url;  // an asset's, which a drag of its row carries
};

std::vector<Row> RowsOf(const maxon::AssetRepositoryRef& repository) {
  std::vector<Row> rows;
  if (repository.IsEmpty()) return rows;
  const maxon::String language = maxon::GetCurrentLanguage().identifier.ToString();
  for (const maxon::Id& type : {maxon::ASSETTYPE_CATEGORY, maxon::ASSETTYPE_FILE}) {
    maxon::Result<std::vector<maxon::AssetDescription>> found = repository.FindAssets(type, maxon::Id(), maxon::String(), 0);
    if (!found) continue;
    std::vector<std::string> listed;
    for (const maxon::AssetDescription& version : found.GetValue()) {
      const maxon::Id id = version.GetIdAndVersion().first;
      if (std::find(listed.begin(), listed.end(), id.ToString().GetUtf8()) != listed.end()) continue;
      listed.push_back(id.ToString().GetUtf8());
      // The newest version stands for the asset, under the database that holds it.
      maxon::Result<maxon::AssetDescription> latest = repository.FindLatestAsset(type, id, maxon::String(), maxon::ASSET_FIND_MODE_LATEST);
      if (!latest || latest.GetValue().IsEmpty() || !(latest.GetValue().GetRepositoryId() == repository.GetId())) continue;
      const maxon::AssetDescription& asset = latest.GetValue();
      Row row;
      row.id = id.ToString().GetUtf8();
      row.name = asset.GetMetaString(maxon::ASSETMETA_NAME, language, String(row.id)).GetUtf8();
      if (maxon::Result<maxon::AssetMetaValue> category = asset.GetMetaData(maxon::ASSETMETA_CATEGORY); category)
        row.parent = category.GetValue().GetText().GetUtf8();
      row.category = type == maxon::ASSETTYPE_CATEGORY;
      if (!row.category) row.url = asset.GetUrl();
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

struct ShownDatabase {
  std::string name;
  std::vector<Row> rows;
};

// The installation's databases (the built-in repository's), the user's preferences repository,
// then the active databases of the preferences' list, each once.
std::vector<ShownDatabase> ShownDatabases() {
  std::vector<ShownDatabase> shown;
  std::vector<maxon::Id> ids;
  const auto show = [&](const std::string& name, const maxon::AssetRepositoryRef& repository) {
    if (!repository.IsEmpty()) {
      if (std::find(ids.begin(), ids.end(), repository.GetId()) != ids.end()) return;
      ids.push_back(repository.GetId());
    }
    shown.push_back({name, RowsOf(repository)});
  };
  for (const maxon::AssetRepositoryRef& repository : maxon::GetBuiltinRepository().GetDerived()) {
    auto name = repository.GetRepositoryName();
    show(name ? name.GetValue().GetUtf8() : repository.GetId().ToString().GetUtf8(), repository);
  }
  const maxon::AssetRepositoryRef user = maxon::GetUserPrefsRepository();
  show(user.GetRepositoryName().GetValue().GetUtf8(), user);
  maxon::Result<std::vector<maxon::AssetDatabaseStruct>> databases = maxon::GetDatabases();
  if (databases)
    for (const maxon::AssetDatabaseStruct& database : databases.GetValue()) {
      if (!database._active) continue;
      const maxon::AssetRepositoryRef repository = maxon::FindRepository(database._dbUrl);
      show(DatabaseName(database, repository), repository);
    }
  return shown;
}

std::string ShownContents() {
  std::string text;
  for (const ShownDatabase& database : ShownDatabases()) {
    if (!text.empty()) text += "\n";
    text += database.name;
    AppendRows(database.rows, std::string(), 1, text);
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

AssetBrowserWindow*& TheBrowserWindow() {
  static AssetBrowserWindow* window = nullptr;
  return window;
}

class AssetBrowserCommand final : public CommandData {
public:
  AssetBrowserCommand() { TheBrowserWindow() = &_window; }
  ~AssetBrowserCommand() override { TheBrowserWindow() = nullptr; }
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

// The drag the open browser starts from its asset entries of these names (the first it shows of
// each; the selection, in that order): the assets' URLs, each carrying its name.
bool StartAssetDrag(const std::vector<std::string>& names, maxon::BaseArray<maxon::Url>& urls, std::string& problem) {
  const AssetBrowserWindow* window = TheBrowserWindow();
  if (!window || !window->IsOpen()) {
    problem = "the asset browser is not open: an asset is dragged from its window";
    return false;
  }
  const std::vector<ShownDatabase> shown = ShownDatabases();
  for (const std::string& name : names) {
    const Row* found = nullptr;
    std::string listed;
    for (const ShownDatabase& database : shown)
      for (const Row& row : database.rows) {
        if (row.category) continue;
        if (!found && row.name == name) found = &row;
        listed += (listed.empty() ? "\"" : ", \"") + row.name + "\"";
      }
    if (!found) {
      problem = "the asset browser shows no asset \"" + name + "\" (assets: " + (listed.empty() ? "none" : listed) + ")";
      return false;
    }
    // The browser drags its selection as file references, each carrying the asset's name.
    maxon::SetUrlData(found->url, maxon::URLDATA_NAME, maxon::String(found->name));
    (void)urls.Append(found->url);
  }
  return true;
}

}  // namespace

Bool RegisterAssetBrowserCommand() {
  SetAssetDragStart(&StartAssetDrag);
  return RegisterCommandPlugin(hostapp::kAssetBrowserCommand, String("Asset Browser..."), 0, nullptr, String(),
                               new AssetBrowserCommand);
}

}  // namespace host_gui
