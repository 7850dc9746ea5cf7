// The host's asset framework, on disk (README, "Assets"). An asset is files named by its id in
// its database folder: "<id>.asset" (a text record), and for file assets "<id>.tkdoc" (an
// element document) and "<id>.png" (its preview). The database list and the ids of the
// repositories created over database folders are kept in "<prefs>/assets/databases.txt".
#include "maxon/assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_bitmap.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "hostapp/element_document.h"
#include "host_testing_assets.h"

namespace fs = std::filesystem;

namespace maxon {
namespace assets_detail {

// One metadata value of an asset. A key may occur several times with different languages, and an
// empty language marks the value used by default.
struct MetaEntry {
  std::string key;
  std::string language;
  AssetMetaValue value;
};

// An asset in memory, shared by the descriptions that refer to it. Only id, version, type and meta
// are written to disk; the other fields say where the record was found. The mutex is held while
// metadata is read, or changed and saved.
struct AssetRecord {
  Id id;
  String version;
  Id type;
  Id repositoryId;
  fs::path folder;
  fs::path file;  // empty: "<id>.asset" of the folder; else the file of another version
  std::vector<MetaEntry> meta;
  std::mutex mutex;
};

// A node in the graph of repositories. Searches follow bases, and only in the mode that asks for
// them, while derived is merely listed and is not entered by Collect.
struct Repository {
  Id id;
  String name;
  fs::path folder;  // empty for the built-in repository itself
  std::vector<std::shared_ptr<Repository>> bases;
  std::vector<std::shared_ptr<Repository>> derived;
};

}  // namespace assets_detail

namespace {

using assets_detail::AssetRecord;
using assets_detail::MetaEntry;
using assets_detail::Repository;

// The first line of a record has to equal this text exactly, or ParseAssetRecord refuses the whole
// file.
constexpr const char* kRecordHeader = "tamrik asset 1";
constexpr const char* kDatabasesHeader = "tamrik asset databases 1";

Error NullReference() { return Error(String("null reference: the repository does not exist")); }

// Asset ids name files: letters, digits, '.', '_' and '-' only, and not only dots.
bool IsFileSafeId(const std::string& id) {
  // Ids become part of file paths. With '/' excluded an id stays a single name inside its folder,
  // and the test for dots alone refuses "." and "..".
  if (id.empty() || id.size() > 200 || id.find_first_not_of('.') == std::string::npos) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

// Records hold one entry per line with fields split at tabs, so those characters must not occur
// inside a value. A tab becomes the two characters \t, and the backslash itself is doubled so that
// Unescape can tell the two apart.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// The reverse of Escape. It fails on an unknown escape or a lone backslash at the end, and out
// then holds only the part decoded so far.
bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    // Steps onto the character after the backslash, so the loop's own increment then passes both.
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '\\': *out += '\\'; break;
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      case 'r': *out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

// Keeps empty fields, so a line with n tabs gives n + 1 fields. Even an empty line gives one,
// which is why callers may read the first field without a check.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// The words for id, url and string have to stay equal to those that ParseAssetRecord compares
// with.
const char* KindWord(AssetMetaValue::Kind kind) {
  switch (kind) {
    case AssetMetaValue::kId: return "id";
    case AssetMetaValue::kUrl: return "url";
    case AssetMetaValue::kString: return "string";
    default: return "none";
  }
}

// Writes the form that ParseAssetRecord reads. The parser counts fields, two for id, version and
// type and five for meta, so a change to the layout has to be made in both. The folder and
// repository are left out, since Collect derives them from the place where the file lies.
std::string RecordText(const AssetRecord& r) {
  std::ostringstream out;
  out << kRecordHeader << "\n";
  out << "id\t" << Escape(r.id.ToString().GetUtf8()) << "\n";
  out << "version\t" << Escape(r.version.GetUtf8()) << "\n";
  out << "type\t" << Escape(r.type.ToString().GetUtf8()) << "\n";
  for (const MetaEntry& m : r.meta)
    out << "meta\t" << Escape(m.key) << "\t" << KindWord(m.value.GetKind()) << "\t" << Escape(m.language) << "\t"
        << Escape(m.value.GetText().GetUtf8()) << "\n";
  return out.str();
}

// The suffix is appended to the text, not set as an extension, because ids may contain dots: "a.b"
// gives "a.b.asset", where replacing the extension would give "a.asset".
fs::path RecordPath(const fs::path& folder, const std::string& id) { return folder / (id + ".asset"); }
fs::path DocumentPath(const fs::path& folder, const std::string& id) { return folder / (id + ".tkdoc"); }
fs::path PreviewPath(const fs::path& folder, const std::string& id) { return folder / (id + ".png"); }
// The preview as the database names it: a file beside the asset, wherever the database lies.
Url PreviewUrl(const std::string& id) { return Url(URLSCHEME_ASSETDB, String("/" + id + "/" + id + ".png")); }

// Writes to a ".part" file beside the target and then renames it, which keeps both names in one
// folder. On an error the target is left as it was.
Result<void> WriteFile(const fs::path& path, const std::string& bytes) {
  const fs::path temp = path.string() + ".part";
  {
    // The enclosing block closes the stream before the rename, so the buffered bytes are handed to
    // the temporary file first.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return Error(String("cannot write ") + String(path.string()));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return Error(String("cannot write ") + String(path.string()));
  }
  std::error_code ec;
  fs::rename(temp, path, ec);  // a reader sees the old or the new file, never half of one
  if (ec) return Error(String("cannot write ") + String(path.string()) + String(": ") + String(ec.message()));
  return OK;
}

// Takes no lock itself: callers hold the record's mutex, except StoreAsset, whose record is not
// shared yet. A record read from a further version's file goes back to that file.
Result<void> SaveRecord(const AssetRecord& r) {
  return WriteFile(r.file.empty() ? RecordPath(r.folder, r.id.ToString().GetUtf8()) : r.file, RecordText(r));
}

// Versions compared as the host orders them: runs of digits by their value, other text as
// text, so that "10" is newer than "9" and "2024-05-01" newer than "2024-04-30".
bool OlderVersion(const std::string& a, const std::string& b) {
  // Walks both texts in step. A run of digits on both sides is compared as a number, anything else
  // character by character, and the first difference decides.
  size_t i = 0, j = 0;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      std::string x = a.substr(i, ie - i), y = b.substr(j, je - j);
      // Strips leading zeros so that "05" equals "5". For a run of zeros the search returns npos,
      // which min turns into the length, so "000" and "0" both become empty and count as equal.
      x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
      y.erase(0, std::min(y.find_first_not_of('0'), y.size()));
      // Without leading zeros the longer run is the larger number: for "9" and "10" the lengths
      // are 1 and 2, so "9" is older. Staying with text means that a run of digits of any length
      // cannot overflow an integer.
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = ie, j = je;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  // One text is used up, and the one with less left is older: for "1.2" and "1.2.1" this is 0 < 2.
  // Equal texts give false, so neither counts as older, and an empty version is older than any
  // other.
  return a.size() - i < b.size() - j;
}

}  // namespace

namespace {

// Parses a record; null with the reason when it is broken.
std::shared_ptr<AssetRecord> ParseAssetRecord(const std::string& text, std::string* reason) {
  auto record = std::make_shared<AssetRecord>();
  std::istringstream in(text);
  std::string line;
  // The comma expression stores the reason and yields the null result. The same form is used for
  // each refusal below, so reason must point to a string.
  if (!std::getline(in, line) || line != kRecordHeader) return *reason = "not an asset record", nullptr;
  bool haveId = false, haveType = false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> f = SplitTabs(line);
    // Holds the unescaped fields under the same indexes as f. Entry 0 stays empty because the
    // line's keyword is compared in its raw form.
    std::vector<std::string> v(f.size());
    for (size_t i = 1; i < f.size(); ++i)
      if (!Unescape(f[i], &v[i])) return *reason = "bad escape in line \"" + f[0] + "\"", nullptr;
    // The number of fields is part of each test, so a known keyword with too many or too few
    // fields ends in the "unknown line" refusal.
    if (f[0] == "id" && f.size() == 2) {
      // The id is checked on reading too, since paths for the record, document and preview are
      // built from it later.
      if (!IsFileSafeId(v[1])) return *reason = "invalid asset id", nullptr;
      record->id = Id(String(v[1]));
      haveId = true;
    } else if (f[0] == "version" && f.size() == 2) {
      record->version = String(v[1]);
    } else if (f[0] == "type" && f.size() == 2) {
      record->type = Id(String(v[1]));
      haveType = true;
    } else if (f[0] == "meta" && f.size() == 5) {
      // The fields are key, kind, language and value, at indexes 1 to 4. The kind decides which
      // type the value text is turned into.
      AssetMetaValue value;
      if (f[2] == "id") value = AssetMetaValue(Id(String(v[4])));
      else if (f[2] == "url") value = AssetMetaValue(Url(String(v[4])));
      else if (f[2] == "string") value = AssetMetaValue(String(v[4]));
      else return *reason = "unknown metadata kind \"" + f[2] + "\"", nullptr;
      record->meta.push_back({v[1], v[3], value});
    } else {
      return *reason = "unknown line \"" + f[0] + "\"", nullptr;
    }
  }
  // The version is optional and stays empty without its line. Only id and type are required.
  if (!haveId || !haveType) return *reason = "record without id or type", nullptr;
  return record;
}

// The host's database list and mounted repositories, for the current preferences folder.
struct Store {
  // Guards all the state below. Functions whose names end in "Locked" do not take it, and as it is
  // not recursive, code that holds it must not call one that does, such as FindRepository.
  std::mutex mutex;
  fs::path prefs;  // the folder the state below was read for
  std::vector<AssetDatabaseStruct> databases;
  // The map is keyed by url, while a "repo" line in the file gives the id first and the url
  // second.
  std::map<std::string, std::string> repositoryIds;  // database url -> id of its repository
  // Repositories opened in this run, by database url. They are not saved; FindRepository rebuilds
  // one from the id above when it is needed.
  std::map<std::string, std::shared_ptr<Repository>> mounted;
  // Looked at only by WaitForDatabaseLoading; the other functions load the list regardless of it.
  bool failLoading = false;
};

// The function-local static is created on first use, and the language guarantees that this happens
// once even with several threads.
Store& TheStore() {
  static Store store;
  return store;
}

fs::path PathOf(const Filename& f) { return fs::path(f.GetString().GetUtf8()); }
fs::path DatabasesFile() { return PathOf(GeGetC4DPath(C4D_PATH_PREFS)) / "assets" / "databases.txt"; }

// An empty path means that the url does not lead to a place in the file system. Callers test for
// this before they join a file name to it.
fs::path LocalFolder(const Url& url) {
  const Result<String> path = url.GetSystemPath();
  return path ? fs::path(path.GetValue().GetUtf8()) : fs::path();
}

// Reads the list once per preferences folder (at start, and again when a test moves the root).
void LoadLocked(Store& s) {
  const fs::path prefs = PathOf(GeGetC4DPath(C4D_PATH_PREFS));
  if (s.prefs == prefs) return;
  // Remembered before the file is read, so a missing or unreadable list is not tried again on each
  // call. The state then stays empty until the preferences folder changes or a caller fills it.
  s.prefs = prefs;
  s.databases.clear();
  s.repositoryIds.clear();
  s.mounted.clear();
  std::ifstream in(DatabasesFile(), std::ios::binary);
  if (!in) return;
  std::string line;
  if (!std::getline(in, line) || line != kDatabasesHeader) {
    GePrint(String("Asset database list " + DatabasesFile().string() + " ignored: not a database list"));
    return;
  }
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> f = SplitTabs(line);
    std::string a, b;
    // The field count is tested before f[4] is read, and the url is unescaped within the
    // condition. A line that fails is reported and skipped, and the rest of the list still loads.
    if (f[0] == "db" && f.size() == 5 && Unescape(f[4], &a) && !a.empty()) {
      AssetDatabaseStruct entry;
      entry._dbUrl = Url(String(a));
      entry._active = f[1] == "1";
      entry._importLegacy = f[2] == "1";
      entry._isBuiltin = f[3] == "1";
      s.databases.push_back(entry);
    } else if (f[0] == "repo" && f.size() == 3 && Unescape(f[1], &a) && Unescape(f[2], &b) && !a.empty()) {
      s.repositoryIds[b] = a;
    } else {
      GePrint(String("Asset database list " + DatabasesFile().string() + ": line skipped: \"" + Escape(line.substr(0, 80)) + "\""));
    }
  }
}

// Rewrites the whole file from memory, so lines that LoadLocked skipped are not carried over. The
// store's mutex has to be held.
Result<void> SaveLocked(const Store& s) {
  std::ostringstream out;
  out << kDatabasesHeader << "\n";
  for (const AssetDatabaseStruct& d : s.databases)
    out << "db\t" << (d._active ? 1 : 0) << "\t" << (d._importLegacy ? 1 : 0) << "\t" << (d._isBuiltin ? 1 : 0) << "\t"
        << Escape(d._dbUrl.GetUrl().GetUtf8()) << "\n";
  for (const auto& [url, id] : s.repositoryIds) out << "repo\t" << Escape(id) << "\t" << Escape(url) << "\n";
  std::error_code ec;
  // The error code is not looked at here; if the folder could not be made, WriteFile fails and
  // reports it.
  fs::create_directories(DatabasesFile().parent_path(), ec);
  return WriteFile(DatabasesFile(), out.str());
}

std::shared_ptr<Repository> MakeRepository(const Id& id, const String& name, const fs::path& folder) {
  auto r = std::make_shared<Repository>();
  r->id = id;
  r->name = name;
  r->folder = folder;
  return r;
}

// Appends the assets of one repository (and of its bases with the find mode for them).
void Collect(const Repository& repo, const Id& type, const Id& id, int findMode, std::vector<AssetDescription>& out, int depth) {
  // Bounds the recursion in case repositories are bases of each other. The starting repository has
  // depth 0, so up to 16 levels of bases are searched.
  if (depth > 16) return;
  std::error_code ec;
  std::vector<fs::path> files;
  if (!repo.folder.empty())
    for (fs::directory_iterator it(repo.folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".asset") files.push_back(it->path());
  // A directory walk has no defined order. Sorting makes the results repeatable, which matters to
  // FindLatestAsset, where the first of several equal versions wins.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string reason;
    std::shared_ptr<AssetRecord> record = ParseAssetRecord(text.str(), &reason);
    // "<id>.asset", or "<id>@<version>.asset" for a further version of the asset.
    if (record && record->id.ToString().GetUtf8() + ".asset" != file.filename().string()) {
      if (record->id.ToString().GetUtf8() + "@" + record->version.GetUtf8() + ".asset" == file.filename().string() &&
          record->version.IsPopulated())
        record->file = file;
      else
        record = nullptr, reason = "the record names another asset";
    }
    // A broken or misnamed record is reported and left out, so one bad file does not make the
    // whole search fail.
    if (!record) {
      GePrint(String("Asset " + file.string() + " skipped: " + reason));
      continue;
    }
    // The type stands inside the record, so the file has to be parsed before it can be filtered.
    // An empty id matches each asset of the type.
    if (!(record->type == type)) continue;
    if (id.IsPopulated() && !(record->id == id)) continue;
    // Fills in what the file does not say. SaveRecord needs the folder, and EraseAsset compares
    // the repository id.
    record->repositoryId = repo.id;
    record->folder = repo.folder;
    out.emplace_back(record);
  }
  // Bases come after the repository's own assets, so on equal versions the nearer repository takes
  // precedence.
  if (findMode == ASSET_FIND_MODE_ALL)
    for (const auto& base : repo.bases) Collect(*base, type, id, findMode, out, depth + 1);
}

// Builds a new tree from the disk on each call and uses nothing of the Store, so
// GetBuiltinRepository may call it without the lock. Two calls give different objects with the
// same ids.
std::shared_ptr<Repository> BuiltinLocked() {
  // The installation's "assets" folder: each folder in it is a database of the built-in repository.
  const fs::path root = PathOf(GeGetStartupPath()) / "assets";
  // The root has an empty folder: it holds no assets itself, and StoreAsset refuses it. The
  // databases hang below it as derived repositories.
  auto builtin = MakeRepository(Id("net.maxon.assets.repository.builtin"), String("Built-in"), fs::path());
  std::error_code ec;
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) folders.push_back(it->path());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders)
    builtin->derived.push_back(MakeRepository(Id(String("builtin." + folder.filename().string())), String(folder.filename().string()), folder));
  return builtin;
}

// The folder of the user's preferences repository.
fs::path UserPrefsFolder() { return PathOf(GeGetC4DPath(C4D_PATH_PREFS)) / "assets" / "userprefs"; }

// Every folder an asset URL may lie in: the built-in databases, the user's preferences
// repository and the active databases.
std::vector<fs::path> SearchFoldersLocked(Store& s) {
  // The order sets the precedence, because the url lookups stop at the first folder that has a
  // record for the id. An active database without a local folder adds an empty path, which those
  // lookups skip.
  std::vector<fs::path> folders;
  const std::shared_ptr<Repository> builtin = BuiltinLocked();  // outlives the walk over its members
  for (const auto& derived : builtin->derived) folders.push_back(derived->folder);
  folders.push_back(UserPrefsFolder());
  for (const AssetDatabaseStruct& d : s.databases)
    if (d._active) folders.push_back(LocalFolder(d._dbUrl));
  return folders;
}

// Stores an element in four steps: a bare record through StoreAsset, the element document, the
// preview picture, and last the full record with version and metadata. Exactly one of material and
// object is set by the two public callers.
Result<AssetDescription> CreateAsset(BaseDocument* document, const BaseMaterial* material, const BaseObject* object,
                                     const StoreAssetStruct& target, const Id& assetId, const String& name, const String& version,
                                     const std::vector<std::pair<Id, AssetMetaValue>>& metadata) {
  if (!document) return Error(String("no document"));
  if (!material && !object) return Error(String("no element to store"));
  const Repository* repo = target._repository.Impl();
  if (!repo || repo->folder.empty()) return NullReference();
  // Comes first because it checks the id and creates the folder. The file paths below are built
  // from the id without a further check.
  Result<AssetDescription> stored = target._repository.StoreAsset(assetId, ASSETTYPE_FILE);
  if (!stored) return stored.GetError();
  AssetDescription asset = stored.GetValue();
  // Record() gives const access, but the object behind it was created non-const in StoreAsset, so
  // writing to it is allowed. The description returned at the end shares this record and shows the
  // changes.
  auto* record = const_cast<AssetRecord*>(asset.Record());
  const std::string id = assetId.ToString().GetUtf8();

  const std::vector<unsigned char> bytes = hostapp::WriteElementDocument(material, object);
  if (Result<void> written = WriteFile(DocumentPath(repo->folder, id), std::string(bytes.begin(), bytes.end())); !written)
    return written.GetError();

  // The preview: the material's colour, or neutral grey for other elements.
  Vector colour(0.5, 0.5, 0.5);
  // Only materials of type Mmaterial are asked for the colour parameter; 0.8 grey is used if it is
  // not set. Other materials keep the neutral grey.
  if (material && material->GetType() == Mmaterial)
    colour = material->GetDataInstance()->GetVector(MATERIAL_COLOR_COLOR, Vector(0.8, 0.8, 0.8));
  BaseBitmap* preview = BaseBitmap::Alloc();
  const fs::path previewPath = PreviewPath(repo->folder, id);
  bool previewSaved = false;
  // The preview is optional. If the bitmap cannot be made or saved, the asset is still stored, but
  // without a preview url in its metadata.
  if (preview && preview->Init(64, 64, 24) == IMAGERESULT_OK) {
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.7 is
    // clamped and gives 255.
    auto channel = [](Float v) { return static_cast<Int32>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    for (Int32 y = 0; y < 64; ++y)
      for (Int32 x = 0; x < 64; ++x) preview->SetPixel(x, y, channel(colour.x), channel(colour.y), channel(colour.z));
    previewSaved = preview->Save(Filename(String(previewPath.string())), FILTER_PNG) == IMAGERESULT_OK;
  }
  BaseBitmap::Free(preview);

  {
    // Held until the record is saved, so what reaches the disk is the state set here and not a mix
    // with another change.
    std::lock_guard lock(record->mutex);
    record->version = version;
    // The entries get an empty language, which GetMetaString uses when the requested language has
    // no value.
    record->meta.push_back({ASSETMETA_NAME.ToString().GetUtf8(), "", AssetMetaValue(name)});
    record->meta.push_back({ASSETMETA_CATEGORY.ToString().GetUtf8(), "", AssetMetaValue(target._category)});
    record->meta.push_back({ASSETMETA_SUBTYPE.ToString().GetUtf8(), "",
                            AssetMetaValue(material ? ASSETMETA_SUBTYPE_MATERIAL : ASSETMETA_SUBTYPE_OBJECT)});
    if (previewSaved)
      record->meta.push_back({ASSETMETA_PREVIEWURL.ToString().GetUtf8(), "", AssetMetaValue(PreviewUrl(id))});
    // The caller's entries are added last and do not replace the ones above. GetMetaData returns
    // the first entry of a key, so for a key given twice the value set above is the one found.
    for (const auto& [key, value] : metadata) record->meta.push_back({key.ToString().GetUtf8(), "", value});
    if (Result<void> saved = SaveRecord(*record); !saved) return saved.GetError();
  }
  return asset;
}

}  // namespace

// ---- values

Result<Id> AssetMetaValue::GetId() const {
  // Text is converted only if the kind matches: a string that looks like an id still gives an
  // error.
  if (_kind != kId) return Error(String("metadata is not an Id"));
  return Id(_text);
}

Result<Url> AssetMetaValue::GetUrl() const {
  if (_kind != kUrl) return Error(String("metadata is not a Url"));
  return Url(_text);
}

// ---- asset descriptions

std::pair<Id, String> AssetDescription::GetIdAndVersion() const {
  if (!_record) return {Id(), String()};
  return {_record->id, _record->version};
}

Id AssetDescription::GetTypeId() const { return _record ? _record->type : Id(); }
Id AssetDescription::GetRepositoryId() const { return _record ? _record->repositoryId : Id(); }

// Scans the asset's folder for a media file on each call, so the result depends on what is on
// disk. Without one the url is the bare id.
Url AssetDescription::GetUrl() const {
  if (!_record) return Url();
  // A media asset (a picture, say) names its file's suffix, as "asset:///<id>~.png".
  const std::string id = _record->id.ToString().GetUtf8();
  std::error_code ec;
  if (!_record->folder.empty())
    for (fs::directory_iterator it(_record->folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      // For the id "pic" the name has to start with the five characters "pic~." and be longer than
      // that, so "pic~.png" matches and a name without a suffix does not.
      if (file.size() > id.size() + 2 && file.compare(0, id.size() + 2, id + "~.") == 0)
        return Url(URLSCHEME_ASSET, String("/" + file));
    }
  return Url(URLSCHEME_ASSET, String("/") + _record->id.ToString());
}

// Picks a string value in the order requested language, empty language, "en-US", fallback. Entries
// of another kind are ignored even if the key fits.
String AssetDescription::GetMetaString(const Id& key, const String& language, const String& fallback) const {
  if (!_record) return fallback;
  std::lock_guard lock(_record->mutex);
  const std::string k = key.ToString().GetUtf8();
  const MetaEntry* byDefault = nullptr;
  const MetaEntry* english = nullptr;
  // An entry for the requested language ends the loop at once. The other two candidates are only
  // remembered, since a better match may still follow; of several equal ones the first counts.
  for (const MetaEntry& m : _record->meta) {
    if (m.key != k || m.value.GetKind() != AssetMetaValue::kString) continue;
    if (m.language == language.GetUtf8()) return m.value.GetText();
    if (m.language.empty() && !byDefault) byDefault = &m;
    if (m.language == "en-US" && !english) english = &m;
  }
  if (byDefault) return byDefault->value.GetText();
  return english ? english->value.GetText() : fallback;
}

// Returns the first entry of the key whatever its language. A missing key is not an error but
// gives an empty value, so callers have to look at the kind.
Result<AssetMetaValue> AssetDescription::GetMetaData(const Id& key) const {
  if (!_record) return Error(String("empty asset description"));
  std::lock_guard lock(_record->mutex);
  const std::string k = key.ToString().GetUtf8();
  for (const MetaEntry& m : _record->meta)
    if (m.key == k) return m.value;
  return AssetMetaValue();
}

// Replaces the value for this key and language only: storing a "de-DE" name keeps the "en-US" one.
// The record is saved before the lock is released, so memory and file change together.
Result<void> AssetDescription::StoreMetaString(const Id& key, const String& value, const String& language) const {
  if (!_record) return NullReference();
  std::lock_guard lock(_record->mutex);
  const std::string k = key.ToString().GetUtf8();
  auto& meta = _record->meta;
  meta.erase(std::remove_if(meta.begin(), meta.end(), [&](const MetaEntry& m) { return m.key == k && m.language == language.GetUtf8(); }),
             meta.end());
  meta.push_back({k, language.GetUtf8(), AssetMetaValue(value)});
  return SaveRecord(*_record);
}

// Unlike StoreMetaString this removes the key's entries in all languages and leaves a single one
// with an empty language.
Result<void> AssetDescription::StoreMetaData(const Id& key, const AssetMetaValue& value, int) const {
  if (!_record) return NullReference();
  std::lock_guard lock(_record->mutex);
  const std::string k = key.ToString().GetUtf8();
  auto& meta = _record->meta;
  meta.erase(std::remove_if(meta.begin(), meta.end(), [&](const MetaEntry& m) { return m.key == k; }), meta.end());
  meta.push_back({k, "", value});
  return SaveRecord(*_record);
}

// ---- category assets

Result<CategoryAsset> CategoryAssetInterface::Create() { return CategoryAsset(); }

Result<void> CategoryAssetInterface::SetAssetCategory(const AssetDescription& asset, const Id& category) {
  if (asset.IsEmpty()) return Error(String("empty asset description"));
  return asset.StoreMetaData(ASSETMETA_CATEGORY, AssetMetaValue(category));
}

// ---- repositories

Id AssetRepositoryRef::GetId() const { return _repository ? _repository->id : Id(); }

Result<String> AssetRepositoryRef::GetRepositoryName(const String&) const {
  if (!_repository) return NullReference();
  return _repository->name;
}

std::vector<AssetRepositoryRef> AssetRepositoryRef::GetDerived() const {
  std::vector<AssetRepositoryRef> list;
  if (_repository)
    for (const auto& d : _repository->derived) list.emplace_back(d);
  return list;
}

// An empty id finds all assets of the type. Bases are searched only with ASSET_FIND_MODE_ALL.
Result<std::vector<AssetDescription>> AssetRepositoryRef::FindAssets(const Id& type, const Id& id, const String&, int findMode) const {
  if (!_repository) return NullReference();
  std::vector<AssetDescription> found;
  Collect(*_repository, type, id, findMode, found, 0);
  return found;
}

// Searches the bases as well, whatever mode is passed. A given version has to match exactly;
// otherwise the newest by OlderVersion wins. If nothing is found the result is an empty
// description, not an error.
Result<AssetDescription> AssetRepositoryRef::FindLatestAsset(const Id& type, const Id& id, const String& version,
                                                             int) const {
  if (!_repository) return NullReference();
  std::vector<AssetDescription> found;
  Collect(*_repository, type, id, ASSET_FIND_MODE_ALL, found, 0);
  AssetDescription latest;
  for (const AssetDescription& asset : found) {
    const std::string candidate = asset.Record()->version.GetUtf8();
    if (version.IsPopulated() && candidate != version.GetUtf8()) continue;
    // Only a strictly newer version replaces the candidate, so of equal versions the first one
    // found stays.
    if (latest.IsEmpty() || OlderVersion(latest.Record()->version.GetUtf8(), candidate)) latest = asset;
  }
  return latest;
}

Result<AssetDescription> AssetRepositoryRef::StoreAsset(const Id& id, const CategoryAsset& asset) const {
  return StoreAsset(id, asset.GetTypeId());
}

// Writes a minimal record with an empty version at once and replaces one already stored under the
// id. CreateAsset builds on this and fills in the rest.
Result<AssetDescription> AssetRepositoryRef::StoreAsset(const Id& id, const Id& type) const {
  if (!_repository || _repository->folder.empty()) return NullReference();
  const std::string text = id.ToString().GetUtf8();
  if (!IsFileSafeId(text)) return Error(String("invalid asset id \"") + id.ToString() + String("\""));
  auto record = std::make_shared<AssetRecord>();
  record->id = id;
  record->version = String("");
  record->type = type;
  record->repositoryId = _repository->id;
  record->folder = _repository->folder;
  std::error_code ec;
  // A failure here is not tested, because SaveRecord then cannot write its file and returns the
  // error.
  fs::create_directories(_repository->folder, ec);
  if (Result<void> saved = SaveRecord(*record); !saved) return saved.GetError();
  return AssetDescription(record);
}

Result<void> AssetRepositoryRef::EraseAsset(const AssetDescription& asset) const {
  if (!_repository) return NullReference();
  const AssetRecord* record = asset.Record();
  if (!record) return Error(String("empty asset description"));
  const std::string id = record->id.ToString().GetUtf8();
  // A further version has its own file name, "<id>@<version>.asset", kept in the record; otherwise
  // the name follows from the id.
  const fs::path file = record->file.empty() ? RecordPath(_repository->folder, id) : record->file;
  // The record must come from this repository, compared by id, and still be on disk. Erasing the
  // same asset twice therefore gives an error the second time.
  if (!(record->repositoryId == _repository->id) || _repository->folder.empty() || !IsFileSafeId(id) || !fs::exists(file))
    return Error(String("the repository does not hold asset ") + record->id.ToString());
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) return Error(String("cannot erase asset ") + record->id.ToString() + String(": ") + String(ec.message()));
  if (!record->file.empty()) return OK;  // a further version: the asset's files stay with its other versions
  // Not every asset has a document and a preview, a category for example, so the outcome of these
  // two removals is not tested.
  fs::remove(DocumentPath(_repository->folder, id), ec);
  fs::remove(PreviewPath(_repository->folder, id), ec);
  return OK;
}

// ---- databases

Result<void> WaitForDatabaseLoading() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  // Tested before loading, so while the failure is switched on this call leaves the store as it
  // is.
  if (s.failLoading) return Error(String("the asset databases could not be loaded"));
  LoadLocked(s);
  return OK;
}

Result<std::vector<AssetDatabaseStruct>> GetDatabases() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  LoadLocked(s);
  return s.databases;
}

Result<void> SetDatabases(const std::vector<AssetDatabaseStruct>& databases) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  // Loads first, so that the saved file keeps the known repository ids and a later load does not
  // put the old list back over the new one.
  LoadLocked(s);
  s.databases = databases;
  return SaveLocked(s);
}

// Looks among the repositories of this run first, where the active flag is not asked. Otherwise
// the database has to be listed, active and have a stored repository id; if not, the reference is
// empty.
AssetRepositoryRef FindRepository(const Url& databaseUrl) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  LoadLocked(s);
  const std::string key = databaseUrl.GetUrl().GetUtf8();
  if (const auto found = s.mounted.find(key); found != s.mounted.end()) return AssetRepositoryRef(found->second);
  // An active database whose repository was created in an earlier run is mounted again.
  const auto active = std::find_if(s.databases.begin(), s.databases.end(),
                                   [&](const AssetDatabaseStruct& d) { return d._active && d._dbUrl == databaseUrl; });
  const auto id = s.repositoryIds.find(key);
  if (active == s.databases.end() || id == s.repositoryIds.end()) return AssetRepositoryRef();
  // Only the id was stored, so the name is taken from the url again, and a repository mounted this
  // way has no bases.
  auto repo = MakeRepository(Id(String(id->second)), databaseUrl.GetName(), LocalFolder(databaseUrl));
  s.mounted[key] = repo;
  return AssetRepositoryRef(repo);
}

// Creates the folder if needed and mounts a repository over it under the url. It does not add the
// database to the list; that is the work of SetDatabases, and only listed, active databases take
// part in url lookups.
Result<AssetRepositoryRef> CreateRepositoryFromUrl(const Id& id, const Id& type, const std::vector<AssetRepositoryRef>& bases,
                                                   const Url& databaseUrl, bool, bool, bool) {
  if (!(type == REPOSITORYTYPE_DATABASE)) return Error(String("unknown repository type ") + type.ToString());
  const fs::path folder = LocalFolder(databaseUrl);
  if (folder.empty()) return Error(String("a database lies in a local folder: ") + databaseUrl.GetUrl());
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Asks for the result and not for the error of the creation, since a folder that is already
  // there serves just as well.
  if (!fs::is_directory(folder, ec)) return Error(String("cannot create database folder ") + String(folder.string()));
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  LoadLocked(s);
  auto repo = MakeRepository(id, databaseUrl.GetName(), folder);
  for (const AssetRepositoryRef& base : bases)
    if (!base.IsEmpty()) repo->bases.push_back(base.Shared());
  const std::string key = databaseUrl.GetUrl().GetUtf8();
  // Takes the place of a repository mounted earlier for the same url. The id is saved so that
  // FindRepository can mount it again in a later run.
  s.mounted[key] = repo;
  s.repositoryIds[key] = id.ToString().GetUtf8();
  if (Result<void> saved = SaveLocked(s); !saved) return saved.GetError();
  return AssetRepositoryRef(repo);
}

AssetRepositoryRef GetBuiltinRepository() { return AssetRepositoryRef(BuiltinLocked()); }

// Each call creates the folder if needed and returns a new repository object with the same fixed
// id, which is what record ownership is compared by.
AssetRepositoryRef GetUserPrefsRepository() {
  const fs::path folder = UserPrefsFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  auto repository = MakeRepository(Id("net.maxon.assets.repository.userprefs"), String("User Preferences"), folder);
  repository->bases.push_back(BuiltinLocked());
  return AssetRepositoryRef(repository);
}

// Joins the prefix, "_" and two 64-bit random numbers as 32 hex digits, padded with zeros, so the
// length is fixed. The digits and "_" are allowed in file names; the prefix has to be too if the
// id names an asset.
Result<Id> MakeUuid(const String& prefix, bool) {
  static std::mutex mutex;
  static std::mt19937_64 random(std::random_device{}());
  // The generator is shared by all calls and changes with each number drawn, so threads have to
  // take turns.
  std::lock_guard lock(mutex);
  char hex[40];
  std::snprintf(hex, sizeof(hex), "%016llx%016llx", static_cast<unsigned long long>(random()), static_cast<unsigned long long>(random()));
  return Id(prefix + String("_") + String(hex));
}

Result<AssetDescription> CreateMaterialAsset(BaseDocument* document, BaseMaterial* material, const StoreAssetStruct& target,
                                             const Id& assetId, const String& name, const String& version,
                                             const std::vector<std::pair<Id, AssetMetaValue>>& metadata, bool) {
  if (!material) return Error(String("no material"));
  return CreateAsset(document, material, nullptr, target, assetId, name, version, metadata);
}

Result<AssetDescription> CreateObjectAsset(BaseObject* object, BaseDocument* document, const StoreAssetStruct& target,
                                           const Id& assetId, const String& name, const String& version,
                                           const std::vector<std::pair<Id, AssetMetaValue>>& metadata, bool) {
  if (!object) return Error(String("no object"));
  return CreateAsset(document, nullptr, object, target, assetId, name, version, metadata);
}

// ---- scheme handlers

Result<Url> Url::Normalize(NORMALIZEFLAGS flags) const {
  if (IsEmpty()) return Error(String("empty url"));
  const bool schemeBased = (static_cast<int>(flags) & static_cast<int>(NORMALIZEFLAGS::SCHEME_BASED)) != 0;
  // Works on the text only and does not ask the disk: "/a/./b/../c/" becomes "/a/c". The length
  // test keeps the root "/" from being emptied.
  auto tidy = [](const std::string& path) {
    std::string normal = fs::path(path).lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
  };
  // Without SCHEME_BASED no scheme is resolved, and the path is just tidied. File system urls take
  // this way with either flag.
  if (_scheme == URLSCHEME_FILESYSTEM || !schemeBased) return Url(_scheme, String(tidy(_path.GetUtf8())));
  if (_scheme == URLSCHEME_RAMDISK) return *this;
  if (_scheme == URLSCHEME_ASSET) {
    // ResolveAssetDocument takes the store's mutex itself, so it must be called without holding
    // it.
    const std::string document = hostapp::ResolveAssetDocument(GetUrl().GetUtf8());
    if (document.empty()) return Error(String("no active asset database holds ") + GetUrl());
    return Url(URLSCHEME_FILESYSTEM, String(document));
  }
  if (_scheme == URLSCHEME_ASSETDB) {
    // "/<asset id>/<file>": the file in the folder of the database that holds the asset.
    const std::string path = _path.GetUtf8();
    // The search starts after the leading slash. For "/abc/abc.png" it finds position 4, which
    // gives the id "abc" and the file "abc.png".
    const size_t slash = path.find('/', 1);
    const std::string id = slash == std::string::npos ? std::string() : path.substr(1, slash - 1);
    const std::string file = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    if (IsFileSafeId(id) && !file.empty()) {
      Store& s = TheStore();
      std::lock_guard lock(s.mutex);
      // The list has to be loaded before the folders are gathered. The first folder with a record
      // for the id decides; whether the named file is there is not tested.
      LoadLocked(s);
      for (const fs::path& folder : SearchFoldersLocked(s))
        if (!folder.empty() && fs::exists(RecordPath(folder, id)))
          return Url(URLSCHEME_FILESYSTEM, String(tidy((folder / file).string())));
    }
    // Reached both for a path without id and file and for an id that no searched folder holds.
    return Error(String("no active asset database holds ") + GetUrl());
  }
  return Error(String("no handler for the url scheme ") + _scheme.ToString());
}

}  // namespace maxon

namespace hostapp {

bool ParseAssetRecordText(const std::string& text, std::string* reason) { return maxon::ParseAssetRecord(text, reason) != nullptr; }

std::string ResolveAssetDocument(const std::string& urlText) {
  const std::string prefix = "asset:///";
  if (urlText.compare(0, prefix.size(), prefix) != 0) return std::string();
  std::string id = urlText.substr(prefix.size()), media;
  // "<id>~.<suffix>": the media file of the asset, beside its record.
  if (const size_t tilde = id.find("~."); tilde != std::string::npos) {
    // The full name is kept before the id is cut: "pic~.png" stays as media, and id becomes "pic".
    // The suffix is checked here and the id below, so both parts of the media name have been
    // tested.
    media = id;
    id = id.substr(0, tilde);
    if (!maxon::IsFileSafeId(media.substr(tilde + 2))) return std::string();
  }
  if (!maxon::IsFileSafeId(id)) return std::string();
  maxon::Store& s = maxon::TheStore();
  std::lock_guard lock(s.mutex);
  // Loading comes before the search so that databases listed on disk are known. The record is what
  // has to exist; the returned document or media path is not tested.
  maxon::LoadLocked(s);
  for (const fs::path& folder : maxon::SearchFoldersLocked(s))
    if (!folder.empty() && fs::exists(maxon::RecordPath(folder, id)))
      return media.empty() ? maxon::DocumentPath(folder, id).string() : (folder / media).string();
  return std::string();
}

}  // namespace hostapp

namespace hosttest {

// The setting stays until it is called again with false, and it affects WaitForDatabaseLoading
// only.
void FailAssetDatabaseLoading(bool fail) {
  maxon::Store& s = maxon::TheStore();
  std::lock_guard lock(s.mutex);
  s.failLoading = fail;
}

}  // namespace hosttest
