#pragma once
// The driver's entry points and its device registry.
#include <cstdint>
#include <memory>
#include <string>

#include "icd.h"

class VirtualScanner;

// What main() does before the service loop: the log (when its file exists), the
// entry table, the registry. Safe to call more than once.
void scandrvStartup(const char* logPath);
// What main() does after the loop: releases the registry and every object in it.
void scandrvShutdown();

// The registry, for the tests: whether a key is taken, and how many are.
bool scandrvRegistryHasUSB(uint32_t locationID);
bool scandrvRegistryHasService(const std::string& serviceName);
size_t scandrvRegistrySize();
