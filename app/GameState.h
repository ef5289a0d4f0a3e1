// The game's shared state as scenarios see it: the `state` part of a dump, and the fields a
// `set NAME VALUE` line may change (the player's stored choices and the rooms' shared flags).
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/RecordingHost.h"

namespace quiltera {

// The `scene` part of a dump: the running scene's kind and, in the hub, its room.
nlohmann::json sceneSummary();
// The `host` part of a dump: each call to the host activity, in order.
nlohmann::json hostCalls(const std::vector<qe::HostCall>& calls);

// {"GameData": {...}, "GameOther": {...}, "StartScene": {...}, "GameScene": {...}, "volumes": {...}}
nlohmann::json gameState();

// Whether `name` ("GameData.DressIndex") can be set to `value`; false with `error` saying why.
bool checkSetting(const std::string& name, const nlohmann::json& value, std::string& error);
// Sets a field that checkSetting accepted.
void applySetting(const std::string& name, const nlohmann::json& value);

}  // namespace quiltera
