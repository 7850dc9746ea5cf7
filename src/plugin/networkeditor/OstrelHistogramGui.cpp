/*
 * Connects the panel's gadgets to the graph and to the thread that fills it. A new node or size
 * goes through Restart, which joins the running job, renews the sampled copy and starts again; a
 * new mode only recounts the picture already there. When counting ends, an event brings control
 * back to the main thread, where CoreMessage rebuilds the sample list with the new counts. Cursor
 * messages drive the read-outs and the hovered bin, and Ctrl + click adds markers.
 */
#include "plugin/networkeditor/OstrelHistogramGui.h"

#include <algorithm>
#include <cstdio>

#include "c4d_graphview.h"

namespace {

// In the order of the HISTOGRAM_MODE values 0 to 4: the index becomes the entry's id in the combo
// box, which Command hands to SetMode as the mode.
const char* const kModeNames[] = {"RGB", "R", "G", "B", "Luminance"};
// Entries of the cursor message: the pointer in screen coordinates.
constexpr Int32 kCursorX = 3;
constexpr Int32 kCursorY = 4;

// Text beyond 255 characters is cut off by snprintf, which leaves room for the terminator.
String Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return String(text);
}

}  // namespace

// Needed for the source as well: members are destroyed in reverse order, so _source, declared
// after _renderThread, would otherwise be freed while the threads may still read its shader.
OstrelHistogramGui::~OstrelHistogramGui() { StopThreads(); }

// ---- layout

Bool OstrelHistogramGui::CreateLayout() {
  GroupBegin(HISTOGRAM_GUI_OUTER, BFH_SCALEFIT, 1, 0, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  GroupBegin(HISTOGRAM_GUI_CONTROLS, BFH_SCALEFIT, 3, 0, String(), 0);
  AddComboBox(HISTOGRAM_GUI_MODE, BFH_SCALEFIT, 100, 10);
  for (Int32 i = 0; i < static_cast<Int32>(std::size(kModeNames)); ++i)
    AddChild(HISTOGRAM_GUI_MODE, i, String(kModeNames[i]));
  AddEditNumberArrows(HISTOGRAM_GUI_WIDTH, BFH_LEFT, 70, 0);
  AddEditNumberArrows(HISTOGRAM_GUI_HEIGHT, BFH_LEFT, 70, 0);
  GroupEnd();
  AddUserArea(HISTOGRAM_GUI_GRAPH, BFH_SCALEFIT, 200, 120);
  AttachUserArea(_histogram, HISTOGRAM_GUI_GRAPH);
  GroupBegin(HISTOGRAM_GUI_READOUTS, BFH_SCALEFIT, 2, 0, String(), 0);
  GroupBorderSpace(4, 0, 0, 0);
  AddStaticText(HISTOGRAM_GUI_LEVEL, BFH_SCALEFIT, 100, 10, String("Level: "), 0);
  AddStaticText(HISTOGRAM_GUI_COUNT, BFH_SCALEFIT, 100, 10, String("Count: "), 0);
  GroupEnd();
  GroupBegin(HISTOGRAM_GUI_SAMPLES, BFH_SCALEFIT, 2, 0, String(), 0);
  // Fills the group opened just above; later changes go through RebuildSampleList, which empties
  // the group first.
  UpdateSampleList();
  GroupEnd();
  GroupEnd();
  // From here on the samples group exists and RebuildSampleList may flush it.
  _layoutBuilt = true;
  return true;
}

Bool OstrelHistogramGui::InitValues() {
  SetInt32(HISTOGRAM_GUI_MODE, _histogram.GetMode());
  SetInt32(HISTOGRAM_GUI_WIDTH, _width);
  SetInt32(HISTOGRAM_GUI_HEIGHT, _height);
  SetReadouts(OstrelHistogram::BinInfo());
  return true;
}

// Adds a row for each marker to the group that is open at the time. The gadget ids carry the
// marker's index, which Command and the cursor handling use to get back to the marker, while the
// number shown counts rows from 1.
void OstrelHistogramGui::UpdateSampleList() {
  Int32 row = 0;
  for (Int32 i = 0; i < HistogramSettings::kMarkerCount; ++i) {
    const OstrelHistogram::BinInfo info = _histogram.GetMarkerInfo(i);
    if (info.bin < 0) continue;
    AddButton(HISTOGRAM_GUI_SAMPLE_REMOVE + i, BFH_LEFT, 20, 10, String("X"));
    // The inverse of BinOf's scaling: bin 125 reads 125 / 249 = 0.502.
    const double level = static_cast<double>(info.bin) / (OstrelHistogram::kBins - 1);
    AddStaticText(HISTOGRAM_GUI_SAMPLE_TEXT + i, BFH_SCALEFIT, 100, 10,
                  Format("Sample %d: %.3f - %d (%.2f%%)", ++row, level, info.count,
                         static_cast<double>(info.percentage)),
                  0);
  }
}

void OstrelHistogramGui::RebuildSampleList() {
  if (!_layoutBuilt) return;
  LayoutFlushGroup(HISTOGRAM_GUI_SAMPLES);
  UpdateSampleList();
  LayoutChanged(HISTOGRAM_GUI_SAMPLES);
}

// An info with bin -1 leaves the bare labels, which clears the values once the cursor is off the
// graph.
void OstrelHistogramGui::SetReadouts(const OstrelHistogram::BinInfo& hit) {
  String level("Level: "), count("Count: ");
  if (hit.bin >= 0) {
    level += Format("%.3f", static_cast<double>(hit.bin) / (OstrelHistogram::kBins - 1));
    count += Format("%d (%.2f%%)", hit.count, static_cast<double>(hit.percentage));
  }
  SetString(HISTOGRAM_GUI_LEVEL, level);
  SetString(HISTOGRAM_GUI_COUNT, count);
}

// ---- sampling

void OstrelHistogramGui::StopThreads() {
  // The render thread's stop reaches its sample threads at their next row; it joins them.
  _renderThread.End(true);
}

void OstrelHistogramGui::WaitForSampling() { _renderThread.Wait(); }

void OstrelHistogramGui::SetShader(GvNode* node) {
  _node.SetLink(node);
  Restart();
}

// The order is fixed: Prepare frees the copy of the last run and SetJob may only be called on a
// stopped thread, so the join comes first. The job holds plain pointers to _histogram and to the
// source's shader; both must stay as they are until the next StopThreads.
void OstrelHistogramGui::Restart() {
  StopThreads();
  // The last run's copy goes only now that no thread reads it.
  _source.Prepare(static_cast<GvNode*>(_node.ForceGetLink()));
  _renderThread.SetJob(&_histogram, _source.GetShader(), _width, _height);
  _renderThread.Start();
}

HistogramSettings OstrelHistogramGui::GetSettings() const {
  HistogramSettings settings;
  settings.mode = _histogram.GetMode();
  settings.width = _width;
  settings.height = _height;
  for (Int32 i = 0; i < HistogramSettings::kMarkerCount; ++i)
    settings.markers[static_cast<size_t>(i)] = _histogram.GetMarker(i);
  return settings;
}

void OstrelHistogramGui::SetSettings(const HistogramSettings& settings) {
  _histogram.SetMode(settings.mode);
  // Read back from the graph, so the combo box shows the mode after clamping.
  SetInt32(HISTOGRAM_GUI_MODE, _histogram.GetMode());
  // Emptied first because AddMarker only adds. Adding one at a time also sorts and drops repeats:
  // 40, 10, 40 becomes 10, 40.
  _histogram.ClearMarkers();
  for (Int32 marker : settings.markers)
    if (marker != -1) _histogram.AddMarker(marker);
  _width = std::clamp(settings.width, HistogramSettings::kMinSize, HistogramSettings::kMaxSize);
  _height = std::clamp(settings.height, HistogramSettings::kMinSize, HistogramSettings::kMaxSize);
  SetInt32(HISTOGRAM_GUI_WIDTH, _width);
  SetInt32(HISTOGRAM_GUI_HEIGHT, _height);
  // The sample list follows when the counting that the editor's SetShader starts ends.
  _histogram.Redraw();
}

// ---- messages

Bool OstrelHistogramGui::Command(Int32 id, const BaseContainer& msg) {
  if (id == HISTOGRAM_GUI_MODE) {
    Int32 mode = 0;
    GetInt32(HISTOGRAM_GUI_MODE, mode);
    _histogram.SetMode(mode);
    // Counted again from the same picture; a running sampling recounts when it ends.
    if (!IsSampling()) {
      _histogram.Recompute();
      // The counts changed without a sampling run, so the event is posted here to have the sample
      // list rebuilt.
      SpecialEventAdd(HISTOGRAM_EVENT, HISTOGRAM_EVENT_COUNTED);
    }
  } else if (id == HISTOGRAM_GUI_WIDTH || id == HISTOGRAM_GUI_HEIGHT) {
    Int32 width = _width, height = _height;
    GetInt32(HISTOGRAM_GUI_WIDTH, width);
    GetInt32(HISTOGRAM_GUI_HEIGHT, height);
    // A side below 2 has no UV step; past 8192 a typed size would ask for a picture beyond
    // any memory (gigabytes at 12 bytes a pixel) and the sampling could not be made.
    _width = std::clamp(width, HistogramSettings::kMinSize, HistogramSettings::kMaxSize);
    _height = std::clamp(height, HistogramSettings::kMinSize, HistogramSettings::kMaxSize);
    // Shows the size really used: a typed 1 turns into 2.
    SetInt32(HISTOGRAM_GUI_WIDTH, _width);
    SetInt32(HISTOGRAM_GUI_HEIGHT, _height);
    Restart();
  } else if (id >= HISTOGRAM_GUI_SAMPLE_REMOVE && id < HISTOGRAM_GUI_SAMPLE_REMOVE + HistogramSettings::kMarkerCount) {
    _histogram.RemoveMarker(id - HISTOGRAM_GUI_SAMPLE_REMOVE);
    // The hovered bin may be the marker just removed, whose line would otherwise stay in the
    // graph.
    _histogram.SetHover(-1);
    _histogram.Redraw();
    RebuildSampleList();
  }
  return SubDialog::Command(id, msg);
}

Bool OstrelHistogramGui::CoreMessage(Int32 id, const BaseContainer& msg) {
  // The counts are finished on the render thread, but gadgets may only be changed on the main
  // thread, where this message arrives.
  if (id == HISTOGRAM_EVENT && msg.GetInt64(BFM_CORE_PAR1) == HISTOGRAM_EVENT_COUNTED) RebuildSampleList();
  return SubDialog::CoreMessage(id, msg);
}

Int32 OstrelHistogramGui::Message(const BaseContainer& msg, BaseContainer& result) {
  switch (msg.GetId()) {
    case BFM_LOSTFOCUS:
      _histogram.SetHover(-1);
      _histogram.Redraw();
      break;
    case BFM_GETCURSORINFO: {
      const Int32 x = msg.GetInt32(kCursorX), y = msg.GetInt32(kCursorY);
      const OstrelHistogram::BinInfo hit = _histogram.HitTest(x, y);
      SetReadouts(hit);
      Int32 hover = hit.bin;
      if (hover < 0) {
        // Over the sample list: the row's marker lights up in the graph.
        for (Int32 i = 0; i < HistogramSettings::kMarkerCount; ++i) {
          if (_histogram.GetMarker(i) < 0) continue;
          // Only the height of the row is compared, so the cursor may be anywhere across the row,
          // over the button or the text.
          Int32 top = 0, height = 0;
          if (GetItemDim(HISTOGRAM_GUI_SAMPLE_REMOVE + i, nullptr, &top, nullptr, &height) && y >= top &&
              y < top + height) {
            hover = _histogram.GetMarker(i);
            break;
          }
        }
      }
      _histogram.SetHover(hover);
      _histogram.Redraw();
      break;
    }
    case BFM_INPUT:
      // The qualifier must equal QCTRL exactly; Ctrl together with Shift is passed on as an
      // ordinary click.
      if (msg.GetInt32(BFM_INPUT_DEVICE) == BFM_INPUT_MOUSE && msg.GetInt32(BFM_INPUT_CHANNEL) == BFM_INPUT_MOUSELEFT &&
          msg.GetInt32(BFM_INPUT_QUALIFIER) == QCTRL) {
        const OstrelHistogram::BinInfo hit = _histogram.HitTest(msg.GetInt32(BFM_INPUT_X), msg.GetInt32(BFM_INPUT_Y));
        if (hit.bin >= 0) {
          // Tested before adding, so the user gets a message; with ten markers set it appears even
          // for a bin that is already marked.
          if (_histogram.MarkersFull()) {
            StatusSetText(String("Maximum number of samples reached"));
          } else {
            _histogram.AddMarker(hit.bin);
            _histogram.Redraw();
            RebuildSampleList();
          }
        }
        // A Ctrl + click ends here even when it misses the graph, and the base class does not see
        // it.
        return true;
      }
      break;
    default: break;
  }
  return SubDialog::Message(msg, result);
}
