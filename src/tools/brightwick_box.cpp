// brightwick-box: looks into a box file without changing it.
//   brightwick-box dump FILE    every live key and its value, one JSON object per line
//   brightwick-box check FILE   verifies every frame; exit status 0 when whole, 1 when damaged
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "core/storage/box.h"

namespace {

using brightwick::box::BoxKey;
using brightwick::box::BoxValue;
using nlohmann::ordered_json;

// Status 2 stands for a wrong call or a file that cannot be opened, which keeps it apart from
// status 1 for a damaged file.
int usage()
{
    std::cerr << "usage: brightwick-box dump FILE\n       brightwick-box check FILE\n";
    return 2;
}

bool readFile(const char* path, std::string& out)
{
    // Binary mode keeps the bytes as stored; translated line ends would shift the offsets reported
    // later.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "brightwick-box: cannot open " << path << "\n";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

int check(const std::string& data)
{
    const auto result = brightwick::box::checkBoxFile(data);
    if (result.whole) {
        std::cout << "whole: " << result.frames << " frames, " << data.size() << " bytes\n";
        return 0;
    }
    std::cout << "damaged at offset " << result.damagedOffset << ": " << result.reason << " (" << result.frames
              << " whole frames before it)\n";
    return 1;
}

// Replays the frames in the order the scan delivers them: a later value replaces an earlier one,
// and a frame without a value deletes its key. Setting a key twice and then deleting it prints
// nothing for it.
int dump(const std::string& data)
{
    std::map<BoxKey, BoxValue> live;
    const auto result = brightwick::box::scanBoxFile(data, [&](std::uint64_t, brightwick::box::DecodedFrame&& frame) {
        if (frame.value)
            live.insert_or_assign(frame.key, std::move(*frame.value));
        else
            live.erase(frame.key);
    });
    // Returns before printing any key, whereas the other kind of damage, tested after the loop,
    // still shows what was read up to that point.
    if (result.undecodable) {
        std::cerr << "brightwick-box: " << result.reason << " (frame at offset " << result.damagedOffset << ")\n";
        return 1;
    }
    // The map yields the keys in sorted order, not in file order.
    for (const auto& [key, value] : live) {
        ordered_json line;
        // Keeps the key's type visible: the text "5" is printed in quotes, the integer 5 without.
        line["key"] = key.isText() ? ordered_json(key.textValue()) : ordered_json(key.integerValue());
        if (const auto* text = std::get_if<std::string>(&value))
            line["value"] = *text;
        else
            line["value"] = std::get<ordered_json>(value);
        std::cout << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << "\n";
    }
    if (!result.whole) {
        std::cerr << "brightwick-box: damaged at offset " << result.damagedOffset << ": " << result.reason
                  << "; keys after it are not shown\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    const std::string command = argv[1];
    // Tested before the file is read, so a mistyped command gets the usage text even if the file
    // does not exist.
    if (command != "dump" && command != "check")
        return usage();
    std::string data;
    if (!readFile(argv[2], data))
        return 2;
    return command == "dump" ? dump(data) : check(data);
}
