// Symbol visibility of the library's public interface.
// Everything is built hidden by default; classes and functions that form the
// exported interface of libWzDb.so are marked WZDB_API.
#pragma once

#define WZDB_API __attribute__((visibility("default")))
// Entry points of a provider plug-in module (C linkage, exported).
#define WZDB_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
