// Benchmark renders: repeated jobs, the averages on the console, the report file, and what a
// failing iteration or a count below 1 leaves out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "c4d_videopost.h"
#include "host_testing_app.h"
#include "plugin/render/BenchmarkRenderer.h"
#include "support/SphereScene.h"

namespace benchmark_renderer_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Stops the host render thread when the given iteration creates its translators.
class StoppingBenchmark : public BenchmarkRenderer {
public:
  // Counts first and sets the stop before the base class does its work, so iteration stopAt begins
  // with the stop already pending. The count is at least 1 when compared, so the default stopAt of
  // 0 never matches and the benchmark runs undisturbed.
  void CreateTranslators() override {
    if (++created == stopAt && thread) thread->stop = true;
    BenchmarkRenderer::CreateTranslators();
  }
  // Nothing resets the count between renders: after two calls of Run() it holds the iterations of
  // both.
  int created = 0, stopAt = 0;
  testsupport::SceneRenderThread* thread = nullptr;
};

class BenchmarkRendererTest : public testsupport::SphereSceneTest {
protected:
  void SetUp() override {
    SphereSceneTest::SetUp();
    hosttest::ClearConsole();
    // The process id keeps test processes running at the same time from sharing a report.
    report = std::filesystem::temp_directory_path() / ("benchmark_" + std::to_string(::getpid()) + ".txt");
    // A file left over from an earlier process with the same id would break the checks that no
    // report exists.
    std::filesystem::remove(report);
    renderer.thread = &hostThread;
  }
  void TearDown() override {
    std::filesystem::remove(report);
    SphereSceneTest::TearDown();
  }
  // Prepares the frame anew for each call and hands back the result of render(): 0 on success, 6
  // in the test that stops the host thread.
  Int32 Run() {
    PrepareFrame(renderer, RenderContext::kPictureViewer);
    return renderer.render();
  }
  // Returns what the benchmark itself printed, in order, by dropping the lines tagged as log
  // output. The console is cleared only in SetUp, so after a second Run() this would hold the
  // lines of both.
  std::vector<std::string> Block() const {
    std::vector<std::string> lines;
    for (const std::string& line : hosttest::ConsoleLines())
      if (line.find("[tamrik]") == std::string::npos) lines.push_back(line);
    return lines;
  }

  std::filesystem::path report;
  StoppingBenchmark renderer;
};

TEST_F(BenchmarkRendererTest, AveragesGoToTheConsoleAndEveryIterationToTheReport) {
  videoPost->GetDataInstance()->SetInt32(4501, 3);
  videoPost->GetDataInstance()->SetFilename(4502, Filename(String(report.string().c_str())));
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(renderer.GetTimings().size(), 3u);
  const std::vector<std::string> block = Block();
  // A rule, five phases, an empty line, the total and the closing rule make nine.
  ASSERT_EQ(block.size(), 9u);
  EXPECT_EQ(block[0], "-----------------------");
  EXPECT_EQ(block[1].rfind(" translator creation: ", 0), 0u);
  EXPECT_EQ(block[5].rfind(" cleanup: ", 0), 0u);
  EXPECT_EQ(block[6], "");
  EXPECT_EQ(block[7].rfind(" total: ", 0), 0u);
  EXPECT_EQ(block[8], "-----------------------");

  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), BenchmarkRenderer::ReportText(renderer.GetTimings()));
  // Iterations are numbered from zero, so three of them end at 02.
  EXPECT_NE(text.str().find("=== iteration 02\n\n translator creation: "), std::string::npos);
  EXPECT_EQ(text.str().find("=== iteration 03"), std::string::npos);

  // A second run averages only its own iterations.
  videoPost->GetDataInstance()->SetInt32(4501, 1);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(renderer.GetTimings().size(), 1u);
}

TEST_F(BenchmarkRendererTest, TheReportTextIsPinned) {
  // Five phases and their total per iteration. The averages are taken field by field: cleanup (5 +
  // 1) / 2 = 3, total (15 + 7) / 2 = 11.
  const std::vector<BenchmarkTiming> timings = {{1, 2, 3, 4, 5, 15}, {3, 2, 1, 0, 1, 7}};
  EXPECT_EQ(BenchmarkRenderer::ReportText(timings),
            "=== iteration 00\n\n translator creation: 1.000 sec\n setup: 2.000 sec\n export: 3.000 sec\n"
            " render: 4.000 sec\n cleanup: 5.000 sec\n\n total: 15.000 sec\n\n"
            "=== iteration 01\n\n translator creation: 3.000 sec\n setup: 2.000 sec\n export: 1.000 sec\n"
            " render: 0.000 sec\n cleanup: 1.000 sec\n\n total: 7.000 sec\n\n"
            "=============== average =================\n\n translator creation: 2.000 sec\n setup: 2.000 sec\n"
            " export: 2.000 sec\n render: 2.000 sec\n cleanup: 3.000 sec\n\n total: 11.000 sec\n\n");
}

TEST_F(BenchmarkRendererTest, AFailingIterationEndsTheBenchmarkWithoutAReport) {
  videoPost->GetDataInstance()->SetFilename(4502, Filename(String(report.string().c_str())));
  // The count is left at its default, which must be at least 3 for this stop to be reached.
  renderer.stopAt = 3;
  EXPECT_EQ(Run(), 6);
  EXPECT_EQ(renderer.created, 3);
  // Two iterations had finished by then, yet their timings are not averaged or written either.
  EXPECT_TRUE(Block().empty());
  EXPECT_FALSE(std::filesystem::exists(report));
}

TEST_F(BenchmarkRendererTest, AReportThatCannotBeWrittenIsNamedInTheLog) {
  // The report's folder is a file: no report can be made below it.
  std::ofstream(report.string()) << "a file";
  const std::string unwritable = (report / "report.txt").string();
  videoPost->GetDataInstance()->SetInt32(4501, 1);
  videoPost->GetDataInstance()->SetFilename(4502, Filename(String(unwritable.c_str())));
  // A failed report does not fail the render.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Block().size(), 9u);  // the averages still reach the console
  bool named = false;
  // Searches the whole console, because Block() leaves out tagged log lines.
  for (const std::string& line : hosttest::ConsoleLines())
    named = named || (line.find("benchmark report could not be written") != std::string::npos &&
                      line.find(unwritable) != std::string::npos);
  EXPECT_TRUE(named);
}

TEST_F(BenchmarkRendererTest, ACountBelowOneRendersAndReportsNothing) {
  videoPost->GetDataInstance()->SetInt32(4501, 0);
  videoPost->GetDataInstance()->SetFilename(4502, Filename(String(report.string().c_str())));
  EXPECT_EQ(Run(), 0);
  // No iteration even began, and the render still counts as a success.
  EXPECT_EQ(renderer.created, 0);
  EXPECT_TRUE(Block().empty());
  EXPECT_FALSE(std::filesystem::exists(report));
}

}  // namespace

}  // namespace benchmark_renderer_test
