// The one main frame of the process, for the threads that post to it.
#pragma once

#include <mutex>

class CMainFrame;

namespace frame_registry {

std::mutex& Mutex();
// Under Mutex().
CMainFrame*& Frame();

}  // namespace frame_registry
