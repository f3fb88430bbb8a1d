#pragma once
// The QML types and singletons of the pages, in their fixed order: called by
// main and by every Qt Quick test host, so both see the same modules.
class NetConfigs;
class VeKitBridge;

// "com.VeKitBridge" (the given bridge as the singleton), "com.adddevice",
// "pelk.wifi" (NetConfigs, bound to the given bridge, and its models),
// "pelk.filesaver" and "com.PlatformInfo", all 1.0.
void registerPelkQmlTypes(VeKitBridge* bridge);
// "pelk.wifi" 1.0 alone, with `net` as its singleton (a host with a bridge
// double gives a NetConfigs of its own).
void registerWifiQmlTypes(NetConfigs* net);

// AddDevice's hooks: a queue added or removed rebuilds the bridge's watched
// printers; the names already taken are the shown printers' and the CUPS queues'.
void wireAddDeviceHooks(VeKitBridge* bridge);
