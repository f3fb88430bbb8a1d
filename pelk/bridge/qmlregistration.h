#pragma once
// The QML types and singletons of the pages, in their fixed order: called by
// main and by every Qt Quick test host, so both see the same modules.
class VeKitBridge;

// "com.VeKitBridge" (the given bridge as the singleton), "com.adddevice",
// "pelk.filesaver" and "com.PlatformInfo", all 1.0. The network-settings
// module "pelk.wifi" joins here once it exists.
void registerPelkQmlTypes(VeKitBridge* bridge);

// AddDevice's hooks: a queue added or removed rebuilds the bridge's watched
// printers; the names already taken are the shown printers' and the CUPS queues'.
void wireAddDeviceHooks(VeKitBridge* bridge);
