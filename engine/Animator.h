#pragma once

#include "engine/Component.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorCall { Play, CrossFade, SetTrigger, ResetTrigger, SetBool, SetFloat, SetInteger };

// One request made of an animator, as tests read them.
struct AnimatorRecord {
    AnimatorCall call = AnimatorCall::Play;
    std::string name;    // state or parameter name
    float value = 0;     // the parameter value, or the cross-fade duration
    float speed = 1;     // the animator's speed at the time
    float time = 0;      // Time::time() of the request
};

// An animation player addressed by state name. It records every request; the desktop build
// reads currentState() to drive the visuals. States may be given lengths (seconds at speed 1):
// a state of known length plays until its normalized time reaches 1 (forever when looping);
// a state of unknown length counts as playing while it is the current state.
// Time advances in Update by deltaTime x speed, so a disabled animator stands still.
class Animator : public Component {
public:
    float speed = 1.0f;

    void Play(const std::string& state, int layer = -1, float normalizedTime = 0.0f);
    void CrossFade(const std::string& state, float duration, int layer = -1, float normalizedTime = 0.0f);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool IsTriggerSet(const std::string& name) const;

    // Known states. Once any state is declared, playing an undeclared one logs a warning.
    void SetStateLength(const std::string& state, float seconds, bool loop = false);
    bool HasState(const std::string& state) const { return states_.count(state) != 0; }

    const std::string& currentState() const { return current_; }
    float normalizedTime() const;         // 0 for a state of unknown length
    bool IsPlaying() const;               // the current state still plays
    bool IsPlaying(const std::string& state) const;

    const std::vector<AnimatorRecord>& history() const { return history_; }
    // Names of the states asked for by Play and CrossFade, in order.
    std::vector<std::string> playedStates() const;
    void ClearHistory() { history_.clear(); }

    void Update() override;

private:
    struct StateInfo {
        float length = 0;
        bool loop = false;
    };
    void enter(const std::string& state, float normalizedTime);
    void record(AnimatorCall call, const std::string& name, float value);

    std::string current_;
    float stateTime_ = 0;  // seconds into the current state, at speed 1
    std::map<std::string, StateInfo> states_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, bool> bools_;
    std::map<std::string, bool> triggers_;
    std::vector<AnimatorRecord> history_;
};

}  // namespace engine
