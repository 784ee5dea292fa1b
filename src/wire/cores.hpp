#pragma once
// How many cores this process may run on: its affinity mask, which a container's CPU set or
// `taskset` narrows, not the machine's count. Threads beyond it only take turns on the same cores.
namespace velmorada::wire {

unsigned usable_cores();

// Worker threads for a pipeline of a transfer, one thread that hands its body on, and workers,
// on `cores` usable cores: the transfer and the thread that hands on keep a core each where that
// leaves two workers or more (six at most); on one or two cores the workers are as many as the
// cores, as those two leave most of a core unused and a single worker would hold the rest up.
unsigned workers_for(unsigned cores);

// The calling thread does bulk work (a transfer, a pass over its lines, rows): it yields to the
// threads that wait on others (the store's lookups) when they wake, and is not itself preempted
// by its peers on each of their wake-ups. Only a wish: where the system refuses, nothing changes.
void run_as_bulk_work();

}  // namespace velmorada::wire
