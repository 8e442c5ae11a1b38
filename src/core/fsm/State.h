#pragma once
// The states of a finite-state machine (FSM.h) for an owner of type T. A
// machine keys its states by their class; each callback receives the machine.
#include <typeinfo>

namespace slidekit::core {

template <typename T>
class IFSM;

template <typename T>
class IState {
public:
    virtual ~IState() = default;
    // Registered with the machine.
    virtual void OnInit(IFSM<T>& fsm) = 0;
    // Became the current state.
    virtual void OnEnter(IFSM<T>& fsm) = 0;
    // The machine's step while current.
    virtual void OnUpdate(IFSM<T>& fsm) = 0;
    // Stops being current: isShutdown is true when the machine shuts down,
    // false on a change of state.
    virtual void OnLeave(IFSM<T>& fsm, bool isShutdown) = 0;
    // The machine is shutting down and drops the state.
    virtual void OnDestroyState(IFSM<T>& fsm) = 0;

    // Ask the machine to change state; a none machine or state type does nothing.
    virtual void ChangeState(IFSM<T>* fsm, const std::type_info* stateType) = 0;
    template <typename TState>
    void ChangeState(IFSM<T>* fsm) {
        if (fsm) fsm->template ChangeState<TState>();
    }
};

// A base for states: every callback does nothing until overridden.
template <typename T>
class State : public IState<T> {
public:
    void OnInit(IFSM<T>&) override {}
    void OnEnter(IFSM<T>&) override {}
    void OnUpdate(IFSM<T>&) override {}
    void OnLeave(IFSM<T>&, bool) override {}
    void OnDestroyState(IFSM<T>&) override {}

    using IState<T>::ChangeState;
    void ChangeState(IFSM<T>* fsm, const std::type_info* stateType) override {
        if (fsm && stateType) fsm->ChangeState(stateType);
    }
};

}  // namespace slidekit::core
