// The zov executable: the client and its small commands for users and for measuring.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "client_folders.hpp"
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
    "  --client-dir DIR              the client folder, which holds zov.ini (default: the\n"
    "                                executable's folder; installed, $XDG_DATA_HOME/zov,\n"
    "                                made with a default zov.ini on the first start)\n";

enum class Preparation { None, MakeOnFirstStart };

// The client folder (a per-user one made on the first start when installed) and the
// program's own files; nothing, having said why, when they cannot be had.
std::optional<zov::ClientFolders> foldersFor(const std::optional<std::string>& clientDir,
                                             Preparation preparation) {
    std::string problem;
    auto folders = zov::clientFoldersOfThisProcess(clientDir, problem);
    if (folders && preparation == Preparation::MakeOnFirstStart)
        problem = zov::prepareClientFolder(*folders);
    if (!problem.empty()) {
        std::cerr << "zov: " << problem << "\n";
        return std::nullopt;
    }
    return folders;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> clientDir;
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
    // No command, or only the client's options: the desktop client, which finds its folders
    // itself once it knows it has a display.
    if (args.empty() ||
        (args[0].rfind("--", 0) == 0 && args[0] != "--headless" && args[0] != "--version")) {
        return zov::launchDesktopClient(args, clientDir, zov::executableFolder());
    }
    if (args[0] == "--version") {
        std::cout << "ZOV 5.3.135\n";
        return 0;
    }
    if (args[0] == "--headless") {
        const auto folders = foldersFor(clientDir, Preparation::MakeOnFirstStart);
        if (!folders) return 1;
        return zov::runHeadlessClient({args.begin() + 1, args.end()}, *folders);
    }
    if (args[0] != "config" && args[0] != "fetch") {
        std::cerr << "zov: unknown command '" << args[0] << "'\n\n" << kUsage;
        return 2;
    }
    // The small commands read the client folder as it is and make nothing.
    const auto folders = foldersFor(clientDir, Preparation::None);
    if (!folders) return 1;
    zov::platform::PosixFileSystem fileSystem(zov::platform::DriveMap::fromSystem(),
                                              folders->client);
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "config") return zov::runConfigCommand(rest, fileSystem, std::cout, std::cerr);
    return zov::runFetchCommand(rest, fileSystem, std::cout, std::cerr);
}
