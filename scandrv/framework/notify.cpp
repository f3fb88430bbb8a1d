/*
 * Carries named notifications over one private D-Bus connection and runs queued tasks on whichever
 * thread calls ICDRunMainThreadOnce. bus() connects on first use and restores the match rules of
 * observers already registered. Posting sends a signal at once, while arriving signals are read by
 * dispatchBus, which picks the observers by name. Where both locks are held, gBusMutex is taken
 * before gMutex; callbacks and tasks run with neither held.
 */
#include "notify.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <sys/stat.h>

#include <cstdlib>

#include <deque>
#include <mutex>
#include <vector>

namespace {

struct Observer {
    void* observer;
    std::string name;
    DarwinNotifyCallback callback;
};

std::mutex gMutex;     // guards the observer list and the task queue
std::mutex gBusMutex;  // guards the connection's creation and release
std::vector<Observer> gObservers;
std::deque<std::function<void()>> gTasks;
DBusConnection* gBus = nullptr;
// Stays set after a failed attempt too, so later calls get null at once instead of retrying;
// DarwinNotifyReset clears it.
bool gBusTried = false;

// Splits at the last dot: "a.b.X" gives "a.b" and "X". "a.X" fails because a D-Bus interface needs
// at least two parts. The outputs may already be written when validation returns false.
bool splitName(const std::string& name, std::string* iface, std::string* member) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return false;
    *iface = name.substr(0, dot);
    *member = name.substr(dot + 1);
    return dbus_validate_interface(iface->c_str(), nullptr) && dbus_validate_member(member->c_str(), nullptr);
}

// Adding and removing must build the same text, since the bus finds the rule to remove by
// comparing it. The path is the one DarwinNotifyPost sends from.
std::string matchRule(const std::string& iface, const std::string& member) {
    return "type='signal',interface='" + iface + "',member='" + member + "',path='/'";
}

DBusConnection* bus() {
    std::lock_guard<std::mutex> busLock(gBusMutex);
    if (gBus || gBusTried) return gBus;
    gBusTried = true;
    dbus_threads_init_default();
    // The session bus named by the environment, else the user's runtime bus; never an
    // autolaunched one, which would outlive the module.
    std::string address;
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) {
        address = a;
    } else if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
        struct stat st;
        const std::string path = std::string(r) + "/bus";
        if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) address = "unix:path=" + path;
    }
    if (address.empty()) return nullptr;
    DBusError err;
    dbus_error_init(&err);
    // A private connection is not shared with other libdbus users in the process, so this code may
    // close it, and must do so before dropping the last reference.
    gBus = dbus_connection_open_private(address.c_str(), &err);
    dbus_error_free(&err);
    // A connection opened by address has to register with the bus before it can exchange messages.
    if (gBus && !dbus_bus_register(gBus, &err)) {
        dbus_error_free(&err);
        dbus_connection_close(gBus);
        dbus_connection_unref(gBus);
        gBus = nullptr;
    }
    dbus_error_free(&err);
    if (gBus) {
        // Losing the bus must not end the host process.
        dbus_connection_set_exit_on_disconnect(gBus, FALSE);
        std::lock_guard<std::mutex> lock(gMutex);
        // Covers observers added while there was no connection and those kept across a reset.
        for (const auto& o : gObservers) {
            std::string i, m;
            if (splitName(o.name, &i, &m)) dbus_bus_add_match(gBus, matchRule(i, m).c_str(), nullptr);
        }
    }
    return gBus;
}

// Collects the observers of every signal that has arrived.
int dispatchBus() {
    DBusConnection* c = bus();
    if (!c) return 0;
    // False means the connection is gone. After the reset the next bus() call connects again and
    // restores the match rules.
    if (!dbus_connection_read_write(c, 0)) {
        DarwinNotifyReset();
        return 0;
    }
    int called = 0;
    while (DBusMessage* msg = dbus_connection_pop_message(c)) {
        if (dbus_message_get_type(msg) == DBUS_MESSAGE_TYPE_SIGNAL && dbus_message_get_interface(msg) &&
            dbus_message_get_member(msg)) {
            const std::string name =
                std::string(dbus_message_get_interface(msg)) + "." + dbus_message_get_member(msg);
            // The hits are copied so that a callback can add or remove observers without
            // deadlocking on gMutex or upsetting the loop.
            std::vector<Observer> hit;
            {
                std::lock_guard<std::mutex> lock(gMutex);
                for (const auto& o : gObservers)
                    if (o.name == name) hit.push_back(o);
            }
            for (const auto& o : hit) {
                o.callback(o.observer, name);
                ++called;
            }
        }
        dbus_message_unref(msg);
    }
    return called;
}

}  // namespace

bool DarwinNotifyNameIsValid(const std::string& name) {
    std::string i, m;
    return splitName(name, &i, &m);
}

int DarwinNotifyPost(const std::string& name) {
    std::string iface, member;
    if (!splitName(name, &iface, &member)) return -2;
    DBusConnection* c = bus();
    if (!c) return -1;
    DBusMessage* msg = dbus_message_new_signal("/", iface.c_str(), member.c_str());
    if (!msg) return -3;
    const bool sent = dbus_connection_send(c, msg, nullptr);
    dbus_message_unref(msg);
    if (!sent) return -3;
    // Blocks until the signal is written out, so posting does not depend on the service loop
    // running.
    dbus_connection_flush(c);
    return 0;
}

int DarwinNotifyAddObserver(void* observer, const std::string& name, DarwinNotifyCallback callback) {
    std::string iface, member;
    if (!splitName(name, &iface, &member) || !callback) return -2;
    {
        // Stored before the bus is tried, so the observer stays registered even when -1 is
        // returned.
        std::lock_guard<std::mutex> lock(gMutex);
        gObservers.push_back({observer, name, callback});
    }
    DBusConnection* c = bus();
    if (!c) return -1;
    DBusError err;
    dbus_error_init(&err);
    // Passing an error makes the call wait for the bus's answer, which is how a refused rule
    // becomes -3.
    dbus_bus_add_match(c, matchRule(iface, member).c_str(), &err);
    const bool failed = dbus_error_is_set(&err);
    dbus_error_free(&err);
    return failed ? -3 : 0;
}

void DarwinNotifyRemoveObserver(void* observer, const std::string& name) {
    bool stillWanted = false;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto it = gObservers.begin(); it != gObservers.end();) {
            if (it->observer == observer && it->name == name) it = gObservers.erase(it);
            else {
                if (it->name == name) stillWanted = true;
                ++it;
            }
        }
    }
    // Reads gBus directly, as bus() would open a connection just to remove a rule.
    DBusConnection* c;
    {
        std::lock_guard<std::mutex> busLock(gBusMutex);
        c = gBus;
    }
    std::string iface, member;
    if (!stillWanted && c && splitName(name, &iface, &member))
        dbus_bus_remove_match(c, matchRule(iface, member).c_str(), nullptr);
}

void ICDPerformOnMainThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(gMutex);
    gTasks.push_back(std::move(task));
}

int DarwinNotifyBusFd() {
    DBusConnection* c = bus();
    int fd = -1;
    if (c && dbus_connection_get_unix_fd(c, &fd)) return fd;
    return -1;
}

int ICDRunMainThreadOnce(int timeoutMs) {
    bool idle;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        idle = gTasks.empty();
    }
    const int fd = DarwinNotifyBusFd();
    // Messages libdbus has already read no longer make the descriptor readable, so polling then
    // would sleep although there is work.
    if (idle && timeoutMs > 0 && fd >= 0 &&
        dbus_connection_get_dispatch_status(gBus) != DBUS_DISPATCH_DATA_REMAINS) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, timeoutMs);
    }
    int n = dispatchBus();
    // Takes one task at a time and runs it unlocked, so a task may queue another, which still runs
    // in this call.
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            if (gTasks.empty()) break;
            task = std::move(gTasks.front());
            gTasks.pop_front();
        }
        task();
        ++n;
    }
    return n;
}

void DarwinNotifyReset() {
    std::lock_guard<std::mutex> busLock(gBusMutex);
    if (gBus) {
        dbus_connection_close(gBus);
        dbus_connection_unref(gBus);
    }
    gBus = nullptr;
    gBusTried = false;
}
