#pragma once
// Small system helpers shared by several subsystems. Child programs are always
// started with an argument list, never through a shell.
#include <QString>
#include <QStringList>

// One program to run, with its arguments and extra environment entries ("NAME=value").
struct ShellCommand {
    QString program;
    QStringList arguments;
    QStringList environment;
    bool discardStderr = false;
    int timeoutMs = 30000;  // the program is killed after this long
};

// Runs the program and returns its standard output: all of it when allLines is
// not 0, else the first line (at most 511 bytes, its newline included when it fits).
QString get_string_from_shell_cmd(const ShellCommand& command, int allLines);

// Shows the file selected in the desktop's file manager, or at least opens its folder.
void desktop_show_in_folder(const QString& path);
// The folder desktop_show_in_folder opens when the file manager cannot show the file.
QString folder_for_show_in_folder(const QString& path);

// True when the file system holding path has at least `bytes` available to the user.
bool hasSufficientDiskSpace(const QString& path, quint64 bytes);
// True when the file system holding path has fewer than `megabytes` MiB available.
bool is_disk_no_space(const char* path, unsigned int megabytes);

// True when the print system lists at least one job of the queue.
bool printer_is_printing(const QString& queue);
// The test behind printer_is_printing, over lpstat's output.
bool lpstat_output_has_job_of(const QString& output, const QString& queue);
