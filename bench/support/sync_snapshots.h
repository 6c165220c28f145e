#pragma once
// What the sync benchmarks share: client records as other devices send them, and snapshot texts made of them.

#include <string>

#include "core/storage/storage_service.h"

namespace brightwick::bench {

// Client number `n` with the id "<prefix>-client-<n>", every field filled as a device would write it.
// Device d's records have the prefix "d<d>" (see deviceClient).
RecordMap syncClient(const std::string& prefix, int n);
RecordMap deviceClient(int device, int n);

// The snapshot of device `device` ("device-<device>"): its header, every collection (empty but "clients"),
// and `clients` client records with the id prefix "d<device>".
RecordMap snapshotOf(int device, int clients);

} // namespace brightwick::bench
