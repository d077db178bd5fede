// The zov executable: the client and its small commands for users and for measuring.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "config_command.hpp"
#include "desktop_command.hpp"
#include "fetch_command.hpp"
#include "headless_command.hpp"
#include "platform/drive_map.hpp"
#include "platform/posix_file_system.hpp"

namespace {

const char* const kUsage =
    "usage: zov [COMMAND] [ARGUMENTS]\n"
    "\n"
    "  zov [--remote stdio|unix:PATH] [--auth-port N] [--version-server URL]\n"
    "      [--geometry WxH]          run the desktop client (it needs a display); the\n"
    "                                options are those of --headless, and --geometry uses\n"
    "                                a window of that size as the screen\n"
    "  zov --version                 show the client's version\n"
    "  zov --help                    show this text\n"
    "  zov --headless [--remote stdio|unix:PATH] [--simulated-player]\n"
    "                 [--auth-port N] [--version-server URL]\n"
    "                                run the client on the headless front end until it\n"
    "                                is ended (its zov.ini is read from the client folder);\n"
    "                                --remote opens the remote-control channel (JSON lines);\n"
    "                                movies play with libmpv (no picture, no sound) unless\n"
    "                                --simulated-player; --auth-port and --version-server\n"
    "                                point the login at a service on other ports\n"
    "  zov config [--file PATH]      show the settings read from zov.ini (default: the\n"
    "                                client folder's zov.ini)\n"
    "  zov fetch [--trickle] [--quiet] ftp://USER:PASS@HOST:PORT/NAME DIR\n"
    "                                download one movie into the folder DIR, resuming an\n"
    "                                interrupted download; exit 0 when it is complete,\n"
    "                                10-14 for the engine's error codes 0-4, 20 for a time-out,\n"
    "                                30 when the disk is full, 31 when it refuses the movie\n"
    "\n"
    "Options for every command:\n"
    "  --client-dir DIR              the client folder (default: the executable's folder)\n";

std::string executableFolder() {
    std::string path(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return ".";
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string clientDir = executableFolder();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--client-dir" && i + 1 < args.size()) {
            clientDir = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // No command, or only the client's options: the desktop client.
    if (args.empty() ||
        (args[0].rfind("--", 0) == 0 && args[0] != "--headless" && args[0] != "--version")) {
        return zov::launchDesktopClient(args, clientDir, executableFolder());
    }
    if (args[0] == "--version") {
        std::cout << "ZOV 5.3.135\n";
        return 0;
    }
    if (args[0] == "--headless") {
        return zov::runHeadlessClient({args.begin() + 1, args.end()}, clientDir);
    }
    zov::platform::PosixFileSystem fileSystem(zov::platform::DriveMap::fromSystem(), clientDir);
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "config") return zov::runConfigCommand(rest, fileSystem, std::cout, std::cerr);
    if (args[0] == "fetch") return zov::runFetchCommand(rest, fileSystem, std::cout, std::cerr);
    std::cerr << "zov: unknown command '" << args[0] << "'\n\n" << kUsage;
    return 2;
}
