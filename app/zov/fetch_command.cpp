#include "fetch_command.hpp"

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

#include "config/media_info.hpp"
#include "net/brevicast.hpp"
#include "platform/cares_resolver.hpp"
#include "platform/clock.hpp"
#include "platform/file_system.hpp"
#include "platform/poll_loop.hpp"
#include "platform/port_number.hpp"

namespace zov {

namespace {

struct FtpUrl {
    std::string user = "anonymous";
    std::string password;
    std::string host;
    int port = 21;
    std::string name;
};

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            unsigned value = 0;
            if (std::sscanf(text.substr(i + 1, 2).c_str(), "%2x", &value) == 1) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<FtpUrl> parseFtpUrl(const std::string& url) {
    const std::string scheme = "ftp://";
    if (url.rfind(scheme, 0) != 0) return {};
    std::string rest = url.substr(scheme.size());
    std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 >= rest.size()) return {};
    FtpUrl parsed;
    parsed.name = percentDecoded(rest.substr(slash + 1));
    std::string authority = rest.substr(0, slash);
    std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string userInfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
        std::size_t colon = userInfo.find(':');
        parsed.user = percentDecoded(userInfo.substr(0, colon));
        if (colon != std::string::npos)
            parsed.password = percentDecoded(userInfo.substr(colon + 1));
    }
    std::size_t colon = authority.rfind(':');
    if (colon != std::string::npos) {
        parsed.port = platform::portNumber(authority.substr(colon + 1)).value_or(0);
        authority = authority.substr(0, colon);
    }
    if (authority.empty() || parsed.port <= 0 || parsed.port > 65535) return {};
    parsed.host = authority;
    return parsed;
}

std::string megabytesPerSecond(std::int64_t bytes, double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1)
         << (seconds > 0 ? static_cast<double>(bytes) / seconds / 1e6 : 0.0) << " MB/s";
    return text.str();
}

}  // namespace

int runFetchCommand(const std::vector<std::string>& args, platform::FileSystem& fs,
                    std::ostream& out, std::ostream& err) {
    bool trickle = false, quiet = false;
    std::vector<std::string> words;
    for (const auto& arg : args) {
        if (arg == "--trickle") {
            trickle = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            words.push_back(arg);
        }
    }
    std::optional<FtpUrl> url;
    if (words.size() == 2) url = parseFtpUrl(words[0]);
    if (!url) {
        err << "usage: zov fetch [--trickle] [--quiet] ftp://USER:PASS@HOST:PORT/NAME DIR\n";
        return 2;
    }
    std::string folder = fs.windowsPath(words[1]);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    if (!fs.createFolderPath(folder)) {
        err << "zov fetch: cannot create the folder " << words[1] << "\n";
        return 2;
    }

    config::MediaInfo media;
    std::size_t dot = url->name.rfind('.');
    media.setRemoteFileName(url->name.substr(0, dot));
    media.setFileExtension(dot == std::string::npos ? "" : url->name.substr(dot));

    platform::MonotonicClock clock;
    platform::PollLoop loop(clock);
    platform::CaresResolver resolver(loop);
    auto engine = net::Brevicast::create(loop, resolver, fs);
    engine->setServerURL(url->host);
    engine->setPort(url->port);
    engine->setAccount(url->user);
    engine->setPass(url->password);

    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    std::int32_t size = 0;
    std::int64_t received = 0;
    std::optional<std::int64_t> firstCount;  // a resumed download starts counting mid-file
    double firstAt = 0;
    double lastShown = -1;
    // The rate of this run: from the first block it received, not from the file's start.
    auto rate = [&](double now) {
        return megabytesPerSecond(received - firstCount.value_or(0), now - firstAt);
    };
    std::optional<int> status;

    engine->onFileSize.connect([&](std::int32_t& bytes) { size = bytes; });
    engine->onDownloadPreparation.connect([&](std::string& text) {
        if (!quiet) out << text << "\n";
    });
    engine->onDownloading.connect([&](std::int32_t& bytes) {
        received = bytes;
        double now = elapsed();
        if (!firstCount) {
            firstCount = bytes;
            firstAt = now;
        }
        if (quiet || now - lastShown < 0.1) return;
        lastShown = now;
        out << "\r" << bytes << " bytes";
        if (size > 0) out << "  " << (static_cast<std::int64_t>(bytes) * 100 / size) << "%";
        if (now - firstAt > 0.05) out << "  " << rate(now);
        out << "   " << std::flush;
    });
    engine->onDownloaded.connect([&] {
        status = 0;
        loop.quit();
    });
    engine->onError.connect([&](std::int32_t& code) {
        const bool atTheDisk =
            code == static_cast<std::int32_t>(net::DownloadError::TransferFailed);
        switch (atTheDisk ? engine->diskFailure() : platform::DiskFailure::None) {
            case platform::DiskFailure::NoSpace:
                status = kFetchNoSpace;
                break;
            case platform::DiskFailure::CannotWrite:
                status = kFetchDiskRefused;
                break;
            case platform::DiskFailure::None:
                status = kFetchErrorBase + code;
                break;
        }
        loop.quit();
    });
    engine->onTimeOut.connect([&] {
        status = kFetchTimedOut;
        loop.quit();
    });

    if (trickle) {
        engine->downloadAndAllowTrickleDownload(media, folder);
    } else {
        engine->downloadNoTrickle(media, folder);
    }
    if (!status) loop.run();

    const double seconds = elapsed();
    if (!quiet && lastShown >= 0) out << "\n";
    if (*status == 0) {
        out << "Downloaded " << url->name << " (" << received << " bytes) in " << std::fixed
            << std::setprecision(2) << seconds << " s, " << rate(seconds) << "\n";
    } else if (*status == kFetchTimedOut) {
        err << "zov fetch: the server stopped answering (time-out after 30 s of silence)\n";
    } else if (*status == kFetchNoSpace) {
        err << "zov fetch: no space left on the disk\n";
    } else if (*status == kFetchDiskRefused) {
        err << "zov fetch: the disk refused to store " << url->name << "\n";
    } else {
        const int code = *status - kFetchErrorBase;
        err << "zov fetch: error " << code << ": "
            << (net::isDownloadError(code) ? net::describe(static_cast<net::DownloadError>(code))
                                           : "unknown")
            << "\n";
    }
    return *status;
}

}  // namespace zov
