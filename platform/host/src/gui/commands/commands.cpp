// Command and message plug-ins: registration, `CallCommand` for commands, and core messages
// (special events) delivered on the main thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_commanddata.h"
#include "c4d_general.h"
#include "c4d_managerinfo.h"
#include "c4d_messagedata.h"
#include "c4d_registry.h"
#include "c4d_thread.h"
#include "gui/dialogs/dialog_internal.h"
#include "main_loop_internal.h"
#include "gui/managers/view_redraw_internal.h"
#include "host_testing_app.h"
#include "host_testing_nodesystem.h"
#include "hostapp/document_view.h"
#include "hostapp/host.h"
#include "elements/registry_internal.h"

Bool CommandData::Execute(BaseDocument*, GeDialog*) { return true; }
Bool CommandData::ExecuteSubID(BaseDocument*, Int32, GeDialog*) { return false; }
Bool CommandData::ExecuteOptionID(BaseDocument*, Int32, Int32, GeDialog*) { return false; }
Int32 CommandData::GetState(BaseDocument*, GeDialog*) { return CMD_ENABLED; }
Bool CommandData::GetSubContainer(BaseDocument*, BaseContainer&, GeDialog*) { return false; }
Bool CommandData::RestoreLayout(void*) { return true; }
String CommandData::GetScriptName() { return String(); }
Bool CommandData::Message(Int32, void*) { return true; }

Bool host_registry::RunEditCommand(Int32 command) {
  const Int32 window = host_gui::FocusedWindowId();
  if (window == 0) return false;
  for (BasePlugin* plugin : FilterPluginList(PLUGINTYPE_COMMAND)) {
    auto* data = static_cast<CommandData*>(plugin->GetPluginStructure());
    if (!data) continue;
    EditCommandTarget target;
    data->Message(MSG_EDIT_COMMAND_TARGET, &target);
    if (target.window == window && target.command == command) return RunCommandPlugin(plugin, 0);
  }
  return false;
}

Bool host_registry::RunCommandPlugin(BasePlugin* plugin, Int32 subid) {
  auto* command = static_cast<CommandData*>(plugin ? plugin->GetPluginStructure() : nullptr);
  if (!command) return false;
  BaseDocument* doc = GetActiveDocument();
  return subid == 0 ? command->Execute(doc, nullptr) : command->ExecuteSubID(doc, subid, nullptr);
}

namespace {

struct SpecialEvent {
  Int32 id;
  UInt64 p1;
  UInt64 p2;
};

struct EventQueue {
  std::mutex mutex;
  std::condition_variable queued;  // an event was posted
  std::deque<SpecialEvent> pending;
  std::vector<SpecialEvent> posted;  // every posted event since the last reset, for tests
  Int32 eventAddCount = 0;
  Int32 unhandledEventAdds = 0;  // EventAdd calls the main loop has not answered yet
  std::vector<Int32> drawViews;
};

constexpr size_t kPostedEventsKept = 100000;

EventQueue& TheEventQueue() {
  static EventQueue queue;
  return queue;
}

}  // namespace

Bool RegisterCommandPlugin(Int32 id, const String& name, Int32 info, BaseBitmap* icon, const String& help,
                           CommandData* command) {
  if (!command) return false;
  PluginRegistration registration;
  registration.id = id;
  registration.type = PLUGINTYPE_COMMAND;
  registration.name = name;
  registration.info = info;
  registration.icon = CopyRegistrationIcon(icon);
  registration.help = help;
  registration.object = command;
  registration.releaseObject = [](void* object) { delete static_cast<CommandData*>(object); };
  if (RegisterPlugin(std::move(registration))) return true;
  // The command is the host's from the call on: a refused one goes at once.
  delete command;
  return false;
}

Bool RegisterMessagePlugin(Int32 id, const String& name, Int32 info, MessageData* data) {
  if (!data) return false;
  PluginRegistration registration;
  registration.id = id;
  registration.type = PLUGINTYPE_COREMESSAGE;
  registration.name = name;
  registration.info = info;
  registration.object = data;
  registration.releaseObject = [](void* object) { delete static_cast<MessageData*>(object); };
  if (RegisterPlugin(std::move(registration))) return true;
  // The handler is the host's from the call on: a refused one goes at once.
  delete data;
  return false;
}

Bool SpecialEventAdd(Int32 messageid, UInt64 p1, UInt64 p2) {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  queue.pending.push_back({messageid, p1, p2});
  // A record for tests; a long-running host keeps only the newest events.
  if (queue.posted.size() >= kPostedEventsKept) queue.posted.erase(queue.posted.begin());
  queue.posted.push_back({messageid, p1, p2});
  queue.queued.notify_all();
  return true;
}

void EventAdd(Int32) {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  ++queue.eventAddCount;
  ++queue.unhandledEventAdds;
}

Bool DrawViews(Int32 flags) {
  {
    EventQueue& queue = TheEventQueue();
    const std::lock_guard lock(queue.mutex);
    queue.drawViews.push_back(flags);
  }
  // The open view of the active document is drawn anew (on the main thread; a redraw asked
  // for elsewhere, or while one draws, is only recorded).
  host_gui::AnswerDrawViews(flags);
  return true;
}

namespace {

std::atomic<host_gui::ManagerRefresh>& TheManagerRefresh() {
  static std::atomic<host_gui::ManagerRefresh> refresh{nullptr};
  return refresh;
}

}  // namespace

void host_gui::SetManagerRefresh(ManagerRefresh refresh) { TheManagerRefresh().store(refresh); }

namespace hostapp {

Int32 DeliverSpecialEvents() {
  if (!GeIsMainThread()) return 0;
  Int32 delivered = 0;
  for (;;) {
    SpecialEvent event;
    {
      EventQueue& queue = TheEventQueue();
      const std::lock_guard lock(queue.mutex);
      if (queue.pending.empty()) break;
      event = queue.pending.front();
      queue.pending.pop_front();
    }
    BaseContainer bc(event.id);
    bc.SetInt64(BFM_CORE_PAR1, static_cast<Int64>(event.p1));
    bc.SetVoid(BFM_CORE_PAR2, reinterpret_cast<void*>(static_cast<std::uintptr_t>(event.p2)));
    host_gui::DeliverCoreMessageToDialogs(event.id, bc);
    for (BasePlugin* plugin : FilterPluginList(PLUGINTYPE_COREMESSAGE))
      if (auto* handler = static_cast<MessageData*>(plugin->GetPluginStructure())) handler->CoreMessage(event.id, bc);
    ++delivered;
  }
  return delivered;
}

bool WaitForSpecialEvent(Int32 milliseconds) {
  EventQueue& queue = TheEventQueue();
  std::unique_lock lock(queue.mutex);
  return queue.queued.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return !queue.pending.empty(); });
}

bool FinishRunningWork(std::uint64_t mark, Int32 milliseconds) {
  if (!GeIsMainThread()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const bool ran = host_testing::RunMainThreadJobs() > 0;
    const bool delivered = DeliverSpecialEvents() > 0;
    if (!ran && !delivered && RunningThreadCountSince(mark) == 0 && host_testing::GetPendingMainThreadJobCount() == 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // A thread that ends posts no event of its own: the wait is bounded so that its end is seen.
    if (!ran && !delivered) WaitForSpecialEvent(static_cast<Int32>(std::min<long long>(left.count(), 20)));
  }
}

bool MainLoopIdle() {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  return queue.pending.empty() && queue.unhandledEventAdds == 0;
}

Int32 RunMainLoopStep() {
  if (!GeIsMainThread()) return 0;
  bool changed = false;
  {
    EventQueue& queue = TheEventQueue();
    const std::lock_guard lock(queue.mutex);
    changed = queue.unhandledEventAdds != 0;
    queue.unhandledEventAdds = 0;
  }
  Int32 delivered = 0;
  if (changed) {
    // What the host does after an EventAdd. Without an open view it evaluates the active
    // document, then tells the windows and message plug-ins that the document changed. A
    // document shown in an open view hears of the change first; then the view is redrawn,
    // the redraw recalculating the document before it draws, and the windows hear
    // kDocumentRecalculatedEvent, the signal a window waits for while a view is open.
    BaseDocument* doc = GetActiveDocument();
    const BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
    if (view && view->IsViewOpen(doc)) {
      SpecialEventAdd(kDocumentChangedEvent);
      delivered += DeliverSpecialEvents();
      doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
      RedrawOpenView(doc);
      SpecialEventAdd(kDocumentRecalculatedEvent);
    } else {
      if (doc) doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
      SpecialEventAdd(kDocumentChangedEvent);
    }
  }
  delivered += DeliverSpecialEvents();
  if (const host_gui::ManagerRefresh refresh = TheManagerRefresh().load()) {
    refresh();
    delivered += DeliverSpecialEvents();
  }
  return delivered;
}

}  // namespace hostapp

namespace hosttest {

Int32 EventAddCount() {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  return queue.eventAddCount;
}

std::vector<PostedSpecialEvent> PostedSpecialEvents() {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  std::vector<PostedSpecialEvent> events;
  events.reserve(queue.posted.size());
  for (const SpecialEvent& event : queue.posted) events.push_back({event.id, event.p1, event.p2});
  return events;
}

bool WaitForPostedSpecialEvents(Int32 id, UInt64 p1, Int32 count, Int32 milliseconds) {
  EventQueue& queue = TheEventQueue();
  std::unique_lock lock(queue.mutex);
  return queue.queued.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
    return std::count_if(queue.posted.begin(), queue.posted.end(),
                         [&](const SpecialEvent& event) { return event.id == id && event.p1 == p1; }) >= count;
  });
}

Int32 PendingSpecialEventCount() {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  return static_cast<Int32>(queue.pending.size());
}

void ClearPostedSpecialEvents() {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  queue.posted.clear();
}

void ResetEvents() {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  queue.pending.clear();
  queue.posted.clear();
  queue.eventAddCount = 0;
  queue.unhandledEventAdds = 0;
  queue.drawViews.clear();
}

std::vector<PendingEvent> PendingSpecialEvents() {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  std::vector<PendingEvent> events;
  for (const SpecialEvent& event : queue.pending) events.push_back({event.id, event.p1, event.p2});
  return events;
}

std::vector<Int32> DrawViewsCalls() {
  EventQueue& queue = TheEventQueue();
  const std::lock_guard lock(queue.mutex);
  return queue.drawViews;
}

}  // namespace hosttest
