/*
 * Sizes the worker pool from the CPUs the calling thread may run on, and can move that thread to
 * batch scheduling.
 */
#include "wire/cores.hpp"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace velmorada::wire {

unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    if (int n = CPU_COUNT(&set); n > 0) return static_cast<unsigned>(n);
  return std::max(std::thread::hardware_concurrency(), 1u);
}

void run_as_bulk_work() {
  sched_param param{};
  ::sched_setscheduler(0, SCHED_BATCH, &param);
}

unsigned workers_for(unsigned cores) {
  if (cores <= 2) return std::max(cores, 1u);
  // Leaves two cores free where possible: 3 cores give 2 workers, 6 give 4, 16 give 6.
  return std::clamp(cores - 2, 2u, 6u);
}

}  // namespace velmorada::wire
