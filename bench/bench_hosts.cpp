/*
 * Constructs both hosts in either case but fills only the one that the kind names, and hands that
 * one out as the common interface.
 */
#include "bench_hosts.h"

namespace bench {

BenchHost::BenchHost(HostKind kind, int units, int others)
    : kind_(kind),
      echo_(kind == HostKind::kEcho ? units : 0, kind == HostKind::kEcho ? others : 0) {
  // The echo host got its counts in the initializer list; only the simulated one is filled
  // interface by interface.
  if (kind != HostKind::kSim) return;
  sim::InterfaceConfig other;
  other.vendorId = 0x046D;
  other.productId = 0xC077;
  for (int i = 0; i < others; ++i) sim_.Add(other);
  for (int i = 0; i < units; ++i) sim_.Add(sim::InterfaceConfig{});
}

standin::Host& BenchHost::host() {
  if (kind_ == HostKind::kSim) return sim_;
  return echo_;
}

}  // namespace bench
