#pragma once

// What the OPTIONS and lobby tests share: a real save manager in a
// temporary folder, typed characters over the scripted input, and LAN
// discovery kept on loopback.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "internal/multiplayer/discovery.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/fakes_test.hpp"
#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/scene.hpp"
#include "internal/scenes/stageselect/options/remotelog.hpp"

namespace hw::stageselect::testing {

// A save manager over a folder of its own, named for the running test.
struct savedDir {
    std::filesystem::path dir;
    std::shared_ptr<save::Manager> manager;
    explicit savedDir(std::string_view prefix) {
        dir = std::filesystem::temp_directory_path() /
              (std::string(prefix) + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        manager = save::Manager::newManagerWithDir(dir.string(), false, o);
    }
    ~savedDir() {
        if (manager) manager->Close();
        manager.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Typed characters on top of a scripted input.
struct typingInput final : InputSource, typedTextSource {
    scriptedInput own;
    scriptedInput* in = &own;
    std::u32string typed;
    typingInput() = default;
    explicit typingInput(scriptedInput* in) : in(in) {}
    bool KeyPressed(int k) override { return in->KeyPressed(k); }
    bool KeyJustPressed(int k) override { return in->KeyJustPressed(k); }
    bool LeftDown() override { return in->LeftDown(); }
    bool LeftJustPressed() override { return in->LeftJustPressed(); }
    bool LeftJustReleased() override { return in->LeftJustReleased(); }
    std::pair<double, double> CursorRef() override { return in->CursorRef(); }
    double WheelY() override { return in->WheelY(); }
    void AppendInputChars(std::vector<char32_t>& out) override {
        out.insert(out.end(), typed.begin(), typed.end());
        typed.clear();
    }
};

// Discovery that binds and sends on 127.0.0.1 only, to the given targets.
inline multiplayer::DiscoveryNet loopbackDiscovery(std::vector<multiplayer::DiscoveryTarget> to) {
    multiplayer::DiscoveryNet n;
    n.BindAddress = "127.0.0.1";
    n.Port = 0;
    uint32_t lo = *multiplayer::parseIPv4("127.0.0.1");
    n.Interfaces = [lo] { return std::vector<multiplayer::InterfaceAddr>{{"lo", lo, 0xFF000000u}}; };
    n.LocalAddress = [] { return std::optional<uint32_t>(); };
    n.Broadcast = std::move(to);
    n.Sweep = std::vector<multiplayer::DiscoveryTarget>{};
    return n;
}

}  // namespace hw::stageselect::testing
