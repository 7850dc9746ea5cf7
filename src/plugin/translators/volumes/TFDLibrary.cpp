/*
 * Reaches the TurbulenceFD plug-in through the function table it registers with the host, and
 * supplies the text and settings objects that the plug-in fills. Each wrapper looks the table up
 * again through Table, so no pointer to it is kept between calls. Texts share reference-counted
 * blocks, and the settings record points into its own array of texts. The static assertions tie
 * both records to the byte layout the plug-in expects.
 */
#include "plugin/translators/volumes/TFDLibrary.h"

#include <atomic>
#include <string>

// The texts' shared character block; the empty one lives for the whole process.
struct tfd::String::Block {
  std::atomic<int> references{1};
  std::string text;
};

tfd::String::Block* tfd::String::EmptyBlock() {
  // The block starts with a count of 1 that no text owns, so two fresh texts bring it to 3 and
  // their destruction back to 1, never to the 0 that would delete it.
  static Block* const block = new Block();  // the process's own reference, never dropped
  return block;
}

tfd::String::String() : _block(EmptyBlock()) { ++_block->references; }

tfd::String::~String() {
  if (--_block->references == 0) delete _block;
}

// Valid only for a text made with new; those in a settings record are array members and end with
// the record.
void tfd::String::release() { delete this; }

const char* tfd::String::data() const { return _block->text.c_str(); }

std::size_t tfd::String::length() const { return _block->text.size(); }

void tfd::String::assign(const api::String* other) {
  if (!other || other == this) return;
  // The characters are copied before the old reference is dropped, so a source whose data lies in
  // this text's block can still be read. The new block's initial count of 1 is this text's own
  // reference. Null characters give an empty text.
  auto* block = new Block();
  const char* characters = other->data();
  if (characters) block->text.assign(characters, other->length());
  if (--_block->references == 0) delete _block;
  _block = block;
}

// Each pointer aims at this record's own texts, so a memberwise copy would point into the source;
// that is why copying is deleted.
TFDShaderSettings::TFDShaderSettings()
    : smokeColorChannelName(&texts[0]),
      smokeColorMapping(&texts[1]),
      smokeOpacityChannelName(&texts[2]),
      smokeUnused(&texts[3]),
      smokeColorGradient(&texts[4]),
      fireColorChannelName(&texts[5]),
      fireColorMapping(&texts[6]),
      fireOpacityChannelName(&texts[7]),
      fireUnused(&texts[8]),
      fireColorGradient(&texts[9]) {}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TFDShaderSettings, fps) == 24);
static_assert(offsetof(TFDShaderSettings, smokeColorChannelName) == 56);
static_assert(offsetof(TFDShaderSettings, smokeThickness) == 104);
static_assert(offsetof(TFDShaderSettings, smokeSubgrid) == 120);
static_assert(offsetof(TFDShaderSettings, fireColorChannelName) == 168);
static_assert(offsetof(TFDShaderSettings, clearSmokeIfAbove) == 180);
static_assert(offsetof(TFDShaderSettings, fireColorGradient) == 224);
static_assert(offsetof(TFDShaderSettings, fireSubgrid) == 232);
static_assert(offsetof(TFDShaderSettings, objectToWorldScale) == 280);
static_assert(offsetof(TFDShaderSettings, texts) == 288);
// The ten texts of 16 bytes follow offset 288: 288 + 160 = 448.
static_assert(sizeof(TFDShaderSettings) == 448);
static_assert(sizeof(tfd::String) == 16);
static_assert(offsetof(TFDLibraryTable, GetContainerTransform) == 8);
static_assert(offsetof(TFDLibraryTable, GetCacheBasePath) == 64);
static_assert(offsetof(TFDLibraryTable, GetShaderSettings) == 72);
static_assert(offsetof(TFDLibraryTable, GetCacheFrame) == 80);
#pragma GCC diagnostic pop

namespace {

// The table when it is installed and reaches the end of the entry at that offset.
const TFDLibraryTable* Table(std::size_t offset) {
  // The size asked for includes the entry itself: for GetCacheFrame at offset 80 it is 80 + 8 =
  // 88.
  return reinterpret_cast<const TFDLibraryTable*>(
      CheckLib(TFDLibrary::kLibraryId, static_cast<Int>(offset + sizeof(void*)), nullptr));
}

}  // namespace

bool TFDLibrary::IsInstalled() { return CheckLib(kLibraryId, 0, nullptr) != nullptr; }

Int32 TFDLibrary::GetVersion() {
  const C4DLibrary* table = CheckLib(kLibraryId, 0, nullptr);
  return table ? table->version : 0;
}

void TFDLibrary::GetContainerTransform(BaseObject* container, Matrix& voxelTransform, Vector& boundsMin,
                                       Vector& boundsMax) {
  const TFDLibraryTable* table = Table(offsetof(TFDLibraryTable, GetContainerTransform));
  if (table && table->GetContainerTransform) table->GetContainerTransform(container, &voxelTransform, &boundsMin, &boundsMax);
}

String TFDLibrary::GetCacheBasePath(BaseObject* container) {
  String path;
  const TFDLibraryTable* table = Table(offsetof(TFDLibraryTable, GetCacheBasePath));
  if (table && table->GetCacheBasePath) table->GetCacheBasePath(&path, container);
  return path;
}

void TFDLibrary::GetShaderSettings(BaseObject* container, TFDShaderSettings& settings) {
  const TFDLibraryTable* table = Table(offsetof(TFDLibraryTable, GetShaderSettings));
  if (table && table->GetShaderSettings) table->GetShaderSettings(container, &settings);
}

Int32 TFDLibrary::GetCacheFrame(BaseObject* container) {
  const TFDLibraryTable* table = Table(offsetof(TFDLibraryTable, GetCacheFrame));
  return table && table->GetCacheFrame ? table->GetCacheFrame(container) : 0;
}
