#pragma once
// How many cores this process may run on: its affinity mask, which a container's CPU set or
// `taskset` narrows, not the machine's count. Threads beyond it only take turns on the same cores.
namespace velmorada {

unsigned usable_cores();

}  // namespace velmorada
