// The histogram panel of the shader network editor: a mode choice, the sampling size, the
// graph with level and count read-outs under the cursor, and the list of marked samples
// (Ctrl + left click marks a bin). It samples one node of the edited network on its render
// thread; a new node or size stops the running sampling, joins it and starts again. Main
// thread only, but for the threads it owns.
#pragma once
#include "c4d.h"
#include "c4d_subdialog.h"
#include "plugin/networkeditor/HistogramRenderThread.h"
#include "plugin/networkeditor/HistogramSource.h"
#include "plugin/networkeditor/OstrelHistogram.h"

class GvNode;

// Gadgets of the panel.
enum : Int32 {
  HISTOGRAM_GUI_OUTER = 1000,
  HISTOGRAM_GUI_READOUTS = 1001,
  HISTOGRAM_GUI_CONTROLS = 1002,
  HISTOGRAM_GUI_SAMPLES = 1003,
  HISTOGRAM_GUI_MODE = 1100,
  HISTOGRAM_GUI_GRAPH = 1101,
  HISTOGRAM_GUI_WIDTH = 1102,
  HISTOGRAM_GUI_HEIGHT = 1103,
  HISTOGRAM_GUI_LEVEL = 1200,
  HISTOGRAM_GUI_COUNT = 1201,
  HISTOGRAM_GUI_SAMPLE_TEXT = 90000,    // + marker index
  HISTOGRAM_GUI_SAMPLE_REMOVE = 90100,  // + marker index
};

class OstrelHistogramGui : public SubDialog {
public:
  OstrelHistogramGui() = default;
  // Joins the threads before the graph they write to goes.
  ~OstrelHistogramGui() override;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // Samples the node (null empties the graph): stops and joins a running sampling first.
  void SetShader(GvNode* node);
  HistogramSettings GetSettings() const;
  // Mode, markers and size; neither samples nor recounts.
  void SetSettings(const HistogramSettings& settings);
  // Stops and joins the sampling; idle afterwards.
  void StopThreads();
  // Blocks until the running sampling (if any) has finished.
  void WaitForSampling();
  Bool IsSampling() const { return _renderThread.IsRunning(); }

  OstrelHistogram& GetHistogram() { return _histogram; }
  void UpdateSampleList();

private:
  void Restart();
  void RebuildSampleList();
  void SetReadouts(const OstrelHistogram::BinInfo& hit);

  OstrelHistogram _histogram;
  HistogramRenderThread _renderThread;
  Int32 _width = 800;
  Int32 _height = 600;
  // The sampled node, held by link: a node deleted since is not sampled again.
  BaseLink _node;
  HistogramSource _source;
  Bool _layoutBuilt = false;
};
