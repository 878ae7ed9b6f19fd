// Work spread over a few threads for jobs that mostly wait on the kernel, such as reading the facts of every
// file of a large list: the calls of one thread do not wait for those of another. Small jobs run on the
// calling thread alone, and the work function must touch nothing that another part of it touches.
#pragma once

#include <cstddef>
#include <functional>

namespace qorv {

// Calls work(begin, end) for consecutive ranges covering 0 to count - 1, each range once, and returns when all
// are done. The first exception a range raises is raised again here, after every thread has stopped.
void ParallelFor(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work);

} // namespace qorv
