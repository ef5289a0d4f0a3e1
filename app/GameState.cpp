#include "GameState.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "audio/AudioEngine.h"
#include "core/Director.h"
#include "shell/GameScene.h"
#include "shell/LogoMediator.h"
#include "shell/StartScene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

namespace quiltera {

// Judges the scene by the type of its first child alone, so a screen must be added first to be
// recognised. With no scene or no children top is null and the casts simply fail, giving "none" or
// "other".
nlohmann::json sceneSummary() {
    qe::Scene* scene = qe::Director::getInstance()->getRunningScene();
    qe::Node* top = scene && !scene->getChildren().empty() ? scene->getChildren()[0] : nullptr;
    if (dynamic_cast<LogoMediator*>(top)) return {{"kind", "logo"}};
    if (dynamic_cast<StartScene*>(top)) return {{"kind", "title"}};
    if (auto* hub = dynamic_cast<GameScene*>(top))
        return {{"kind", "hub"}, {"houseIndex", GameScene::_houseIndex}, {"placeIndex", hub->placeIndex}};
    return {{"kind", scene ? "other" : "none"}};
}

nlohmann::json hostCalls(const std::vector<qe::HostCall>& calls) {
    // Starting from an explicit array makes an empty call list come out as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& c : calls)
        out.push_back({{"class", c.className}, {"method", c.method}, {"signature", c.signature}, {"found", c.found}});
    return out;
}

namespace {

using nlohmann::json;

// A whole number an int holds. The JSON reader keeps numbers past INT64_MAX as unsigned: read as
// signed they would wrap (18446744073709551615 would pass as -1).
bool isInt(const json& v) {
    if (v.is_number_unsigned()) return v.get<unsigned long long>() <= INT_MAX;
    return v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX;
}
// Booleans are dumped as true/false, boolean arrays as 0/1: both forms are read back.
bool isFlag(const json& v) { return v.is_boolean() || (v.is_number_integer() && (v == 0 || v == 1)); }
bool flag(const json& v) { return v.is_boolean() ? v.get<bool>() : v.get<int>() != 0; }

// One row of the table. The three texts are bare pointers, so whatever they point to must live as
// long as the table: literals or static strings.
struct Field {
    const char* group;
    const char* name;
    const char* shape;  // for refusals: "a whole number", "a list of 15 whole numbers", ...
    std::function<json()> get;
    std::function<bool(const json&)> fits;  // null: shown in the dump but not settable
    std::function<void(const json&)> set;
};

// Wraps a plain int getter and setter in JSON. The setter's get<int> relies on isInt having passed
// the value.
Field intField(const char* group, const char* name, std::function<int()> get, std::function<void(int)> set) {
    return {group, name, "a whole number", [get] { return json(get()); }, isInt,
            [set](const json& v) { set(v.get<int>()); }};
}

// The closures hold a reference to the variable itself, so a dump shows its value at that moment
// and a set changes it directly. The variable must therefore outlive the table.
Field flagField(const char* name, bool& value) {
    return {"GameOther", name, "true or false", [&value] { return json(value); }, isFlag,
            [&value](const json& v) { value = flag(v); }};
}

template <size_t N>
Field intArray(const char* name, std::array<int, N>& array) {
    // Static because the row keeps only its c_str. There is one string for each N, so arrays of
    // equal length share it.
    static const std::string shape = "a list of " + std::to_string(N) + " whole numbers";
    return {"GameOther", name, shape.c_str(), [&array] { return json(std::vector<int>(array.begin(), array.end())); },
            [](const json& v) {
                // The length has to match exactly, since the setter below indexes all N elements
                // without looking at the size.
                if (!v.is_array() || v.size() != N) return false;
                for (const auto& e : v)
                    if (!isInt(e)) return false;
                return true;
            },
            [&array](const json& v) {
                for (size_t i = 0; i < N; ++i) array[i] = v[i].get<int>();
            }};
}

template <size_t N>
Field flagArray(const char* name, std::array<bool, N>& array) {
    static const std::string shape = "a list of " + std::to_string(N) + " flags (0 or 1)";
    // Copying into a vector of int is what makes the flags appear as 0 and 1 in the dump.
    return {"GameOther", name, shape.c_str(), [&array] { return json(std::vector<int>(array.begin(), array.end())); },
            [](const json& v) {
                // Each element is judged alone, so a list may mix both forms, such as [1, false,
                // 0].
                if (!v.is_array() || v.size() != N) return false;
                for (const auto& e : v)
                    if (!isFlag(e)) return false;
                return true;
            },
            [&array](const json& v) {
                for (size_t i = 0; i < N; ++i) array[i] = flag(v[i]);
            }};
}

// Builds a row from one name: QT_DATA_INT(HatIndex) is listed as "HatIndex" and calls getHatIndex
// and setHatIndex. The singleton is fetched on each call, not kept from when the table was built.
#define QT_DATA_INT(NAME) \
    intField("GameData", #NAME, [] { return GameData::getInstance()->get##NAME(); }, \
             [](int v) { GameData::getInstance()->set##NAME(v); })

const std::vector<Field>& fields() {
    static const std::vector<Field> table = {
        QT_DATA_INT(HairIndex), QT_DATA_INT(HatIndex), QT_DATA_INT(NecklaceIndex), QT_DATA_INT(EarringIndex),
        QT_DATA_INT(DressIndex), QT_DATA_INT(ShangyiIndex), QT_DATA_INT(KuziIndex), QT_DATA_INT(ZhuangshiIndex),
        QT_DATA_INT(XiegengIndex), QT_DATA_INT(ChuanglianIndex), QT_DATA_INT(CheshenIndex),
        QT_DATA_INT(ChedingIndex), QT_DATA_INT(ChediIndex), QT_DATA_INT(ChelunIndex),
        {"GameData", "MakeUpRender", "", [] { return json(GameData::getInstance()->getMakeUpRender() != nullptr); },
         nullptr, nullptr},

        intArray("duihua", GameOther::duihua),
        flagField("isFormSpa", GameOther::isFormSpa),
        intArray("mianmos", GameOther::mianmos),
        intArray("macheItems", GameOther::macheItems),
        {"GameOther", "macheIndexVector", "a list of [whole number, whole number] pairs",
         [] { return json(GameOther::macheIndexVector); },
         [](const json& v) {
             if (!v.is_array()) return false;
             for (const auto& pair : v)
                 if (!pair.is_array() || pair.size() != 2 || !isInt(pair[0]) || !isInt(pair[1])) return false;
             return true;
         },
         [](const json& v) {
             GameOther::macheIndexVector.clear();
             for (const auto& pair : v) GameOther::macheIndexVector.push_back({pair[0].get<int>(), pair[1].get<int>()});
         }},
        {"GameOther", "jiejingPosx", "a number", [] { return json(GameOther::jiejingPosx); },
         // A street position: a double past the float range would not convert.
         [](const json& v) { return v.is_number() && std::fabs(v.get<double>()) <= FLT_MAX; },
         [](const json& v) { GameOther::jiejingPosx = v.get<float>(); }},
        flagField("isPlay", GameOther::isPlay),
        flagField("isMenuTouch", GameOther::isMenuTouch),
        flagField("spaToufa", GameOther::spaToufa),
        flagField("spaMianmo", GameOther::spaMianmo),
        flagField("spaYandai", GameOther::spaYandai),
        flagField("spaHaitou", GameOther::spaHaitou),
        flagField("spaQueban", GameOther::spaQueban),
        flagArray("spaFengci", GameOther::spaFengci),
        flagArray("spaFengci2", GameOther::spaFengci2),
        flagArray("spaZamei", GameOther::spaZamei),
        {"GameOther", "stars", "", [] { return json(GameOther::starVector.size()); }, nullptr, nullptr},
    };
    return table;
}
#undef QT_DATA_INT

// Needs the full name in exact case, such as "GameData.HatIndex"; gives null when no row matches.
const Field* find(const std::string& name) {
    for (const Field& f : fields())
        if (name == std::string(f.group) + "." + f.name) return &f;
    return nullptr;
}

}  // namespace

json gameState() {
    json state = {{"GameData", json::object()}, {"GameOther", json::object()}};
    // Each row files itself under its own group, so a new row shows up in the dump with no change
    // here.
    for (const Field& f : fields()) state[f.group][f.name] = f.get();
    // These sections are written directly and have no rows in the table, so checkSetting refuses
    // names from them.
    state["StartScene"] = {{"isSound", StartScene::isSound}};
    state["GameScene"] = {{"houseIndex", GameScene::_houseIndex}, {"menuOffY", GameScene::menuOffY},
                          {"isrefresh", GameScene::isrefresh}};
    state["volumes"] = {{"music", qe::AudioEngine::getInstance()->getBackgroundMusicVolume()},
                        {"effects", qe::AudioEngine::getInstance()->getEffectsVolume()}};
    return state;
}

bool checkSetting(const std::string& name, const json& value, std::string& error) {
    const Field* f = find(name);
    if (!f) {
        error = "\"" + name + "\" is not a setting (GameData.NAME or GameOther.NAME, as the dump's state shows)";
        return false;
    }
    // Has to come before the call below, because calling an empty std::function throws.
    if (!f->fits) {
        error = "\"" + name + "\" is shown in the dump but cannot be set";
        return false;
    }
    if (!f->fits(value)) {
        error = "\"" + name + "\" takes " + f->shape + ", not " + value.dump();
        return false;
    }
    return true;
}

// An unknown or read-only name is passed over silently. A value of the wrong type is not caught
// here, so only pairs accepted by checkSetting belong in this call.
void applySetting(const std::string& name, const json& value) {
    if (const Field* f = find(name); f && f->set) f->set(value);
}

}  // namespace quiltera
