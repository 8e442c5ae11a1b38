#pragma once
// A finite-state machine for an owner of type T. States are registered once,
// one per class, at creation; Start enters one, ChangeState leaves the current
// state and enters another, Update steps the current state, and Shutdown leaves
// it and destroys every state. Main thread only.
//
// IsRunning is true from a successful Start until Shutdown (a running machine
// refuses Start), StateCount is the number of registered states, and
// CurrentStateTime grows by the frame's game time in each Update and restarts
// at 0 on every entry into a state.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/containers/OrderedDictionary.h"
#include "core/fsm/State.h"
#include "platform/GameClock.h"

namespace slidekit::core {

template <typename T>
class IFSM {
public:
    using StatePtr = std::shared_ptr<IState<T>>;
    virtual ~IFSM() = default;

    virtual const std::string& Name() const = 0;
    virtual const T& Owner() const = 0;
    virtual std::int32_t StateCount() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual StatePtr CurrentState() const = 0;
    virtual float CurrentStateTime() const = 0;

    // The type forms take a state's class; none, or a class with no registered
    // state, is treated as not registered.
    virtual void Start(const std::type_info* stateType) = 0;
    virtual bool HasState(const std::type_info* stateType) const = 0;
    virtual StatePtr GetState(const std::type_info* stateType) const = 0;
    virtual std::vector<StatePtr> GetAllStates() const = 0;
    virtual void Update() = 0;
    virtual void Shutdown() = 0;
    virtual void ChangeState(const std::type_info* stateType) = 0;

    template <typename TState>
    void Start() {
        Start(&typeid(TState));
    }
    template <typename TState>
    bool HasState() const {
        return HasState(&typeid(TState));
    }
    template <typename TState>
    std::shared_ptr<TState> GetState() const {
        return std::dynamic_pointer_cast<TState>(GetState(&typeid(TState)));
    }
    template <typename TState>
    void ChangeState() {
        ChangeState(&typeid(TState));
    }
};

template <typename T>
class FSM : public IFSM<T> {
public:
    using typename IFSM<T>::StatePtr;
    using IFSM<T>::Start;
    using IFSM<T>::HasState;
    using IFSM<T>::GetState;
    using IFSM<T>::ChangeState;

    // Registers the states in order and calls OnInit on each; a second state of
    // a class already registered (or a none entry) is skipped.
    FSM(std::string name, T owner, const std::vector<StatePtr>& states)
        : name(std::move(name)), owner(std::move(owner)) {
        for (const auto& state : states) {
            if (!state) continue;
            const std::type_index key(typeid(*state));
            if (allStates.ContainsKey(key)) continue;
            allStates.Add(key, state);
            state->OnInit(*this);
        }
    }
    FSM(const FSM&) = delete;
    FSM& operator=(const FSM&) = delete;

    const std::string& Name() const override { return name; }
    const T& Owner() const override { return owner; }
    std::int32_t StateCount() const override { return static_cast<std::int32_t>(allStates.Count()); }
    bool IsRunning() const override { return isRunning; }
    bool IsDestroyed() const override { return isDestroyed; }
    StatePtr CurrentState() const override { return currentState; }
    float CurrentStateTime() const override { return currentStateTime; }

    // Enters the state without leaving any other; refused while running.
    void Start(const std::type_info* stateType) override {
        if (isRunning) return;
        StatePtr state = GetState(stateType);
        if (!state) return;
        isRunning = true;
        Enter(std::move(state));
    }

    bool HasState(const std::type_info* stateType) const override {
        return stateType && allStates.ContainsKey(std::type_index(*stateType));
    }

    StatePtr GetState(const std::type_info* stateType) const override {
        if (!stateType) return nullptr;
        const StatePtr* state = allStates.Find(std::type_index(*stateType));
        return state ? *state : nullptr;
    }

    std::vector<StatePtr> GetAllStates() const override { return allStates.Values(); }

    void Update() override {
        if (!currentState) return;
        currentStateTime += platform::Clock().deltaTime;
        StatePtr state = currentState;  // the state may change or shut the machine down
        state->OnUpdate(*this);
    }

    // Changing to the current state's own class leaves it and enters it again.
    // An error from OnLeave leaves the old state current.
    void ChangeState(const std::type_info* stateType) override {
        if (!currentState) return;
        StatePtr target = GetState(stateType);
        if (!target) return;
        StatePtr leaving = currentState;
        leaving->OnLeave(*this, false);
        Enter(std::move(target));
    }

    // The current state is left (isShutdown true) before any state is destroyed.
    void Shutdown() override {
        if (currentState) {
            StatePtr leaving = currentState;
            leaving->OnLeave(*this, true);
            currentState = nullptr;
            currentStateTime = 0;
        }
        for (const auto& state : GetAllStates()) state->OnDestroyState(*this);
        allStates.Clear();
        isRunning = false;
        isDestroyed = true;
    }

private:
    void Enter(StatePtr state) {
        currentStateTime = 0;
        currentState = std::move(state);
        StatePtr entered = currentState;
        entered->OnEnter(*this);
    }

    std::string name;
    T owner;
    OrderedDictionary<std::type_index, StatePtr> allStates;
    StatePtr currentState;
    float currentStateTime = 0;
    bool isRunning = false;
    bool isDestroyed = false;
};

}  // namespace slidekit::core
