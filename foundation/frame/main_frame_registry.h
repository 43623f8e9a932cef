// The one main frame of the process, for the threads that post to it.
#pragma once

#include <memory>
#include <mutex>

class CMainFrame;
class CUiThreadCalls;

namespace frame_registry {

std::mutex& Mutex();
// Under Mutex().
CMainFrame*& Frame();
std::shared_ptr<CUiThreadCalls>& UiCalls();

}  // namespace frame_registry
