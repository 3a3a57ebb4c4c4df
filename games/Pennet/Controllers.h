// One interface for every device a seat or the conductor can hold: motion
// controllers, DualShock and DualShock 4 pads, keyboard seats and the null
// controller.
#pragma once

#include "brisvel/math/Vector.h"

namespace Pennet {

// These are the values returned by Type(); Game reads them to tell pads apart from other devices.
enum ControllerType : int { kTypeNull = 0, kTypeMotion = 1, kTypeDualShock = 2, kTypeDualShock4 = 3, kTypeKeyboard = 4 };

// Pure members must be answered by every device, even with an empty body. Members with defaults
// cover optional features such as charge colour, per-frame updates and forced warnings.
class Controller {
public:
    virtual ~Controller() = default;
    virtual void SetControllerIndex(int index) { controllerIndex = index; }
    virtual int GetControllerIndex() { return controllerIndex; }
    virtual bool Active() = 0;
    virtual void SetColor(float r, float g, float b) = 0;
    virtual void SetColorFromCharge() {}
    virtual void SetRumble(float strength) = 0;
    virtual brisvel::Vector4 GetAccelerometer() = 0;
    // Returns a registration slot, or -1 when nothing was pressed.
    virtual int ShouldRegister() = 0;
    virtual bool ForcingStart() = 0;
    virtual bool GetTrigger() = 0;
    // Game calls this once a frame, before binding, to advance device timers.
    virtual void Update(float) {}
    virtual float DeathDuration() = 0;
    virtual bool ForceWarn() { return false; }
    virtual bool ForceKill() { return false; }
    virtual int ButtonSpeedChange() = 0;
    // Returns a taunt from 0 to 3, or -1 for none.
    virtual int GetTaunt() = 0;
    virtual bool ShouldPause() = 0;
    virtual int Type() = 0;
    // DS4Controller overrides this to return true.
    virtual bool CanPlaySound() { return false; }

protected:
    // The seat or device number that every shown subclass except NullController uses for its input
    // queries.
    int controllerIndex = 0;
};

class MoveController : public Controller {
public:
    bool Active() override;
    void SetColor(float r, float g, float b) override;
    void SetColorFromCharge() override;
    void SetRumble(float strength) override;
    brisvel::Vector4 GetAccelerometer() override;
    int ShouldRegister() override;
    bool ForcingStart() override;
    bool GetTrigger() override;
    float DeathDuration() override;
    int ButtonSpeedChange() override;
    int GetTaunt() override;
    bool ShouldPause() override;
    int Type() override { return kTypeMotion; }
};

// A pad without an accelerometer: its thumbsticks stand in for motion.
class DualShockController : public Controller {
public:
    bool Active() override;
    void SetColor(float, float, float) override {}
    void SetRumble(float strength) override;
    brisvel::Vector4 GetAccelerometer() override;
    int ShouldRegister() override;
    bool ForcingStart() override;
    bool GetTrigger() override;
    void Update(float dt) override;
    float DeathDuration() override;
    int ButtonSpeedChange() override;
    int GetTaunt() override;
    bool ShouldPause() override;
    int Type() override { return kTypeDualShock; }

protected:
    // Protected so that DS4Controller's pulses share the phase advanced by
    // DualShockController::Update.
    float rumblePhase = 0.0f;
};

// A pad with an accelerometer and a light bar.
class DS4Controller : public DualShockController {
public:
    // Inherits registration, taunts, pausing and the speed buttons from the DualShock, and
    // replaces only output, motion and the trigger.
    void SetColor(float r, float g, float b) override;
    void SetRumble(float strength) override;
    brisvel::Vector4 GetAccelerometer() override;
    bool GetTrigger() override;
    void Update(float dt) override;
    float DeathDuration() override;
    int Type() override { return kTypeDualShock4; }
    bool CanPlaySound() override { return true; }

private:
    // Time since the last resend; it is reset only when resending starts.
    float resendTimer = 0.0f;
    bool resending = false;
    // The strength that each resend re-applies.
    float lastStrength = 0.0f;
};

// A keyboard seat: it reacts only while its digit key (index + 1) is held; C
// with the digit connects it and D disconnects it.
class KeyboardController : public Controller {
public:
    void SetControllerIndex(int index) override;
    bool Active() override { return active; }
    void SetColor(float, float, float) override {}
    void SetRumble(float) override {}
    brisvel::Vector4 GetAccelerometer() override { return brisvel::Vector4(); }
    int ShouldRegister() override;
    bool ForcingStart() override;
    bool GetTrigger() override;
    void Update(float dt) override;
    float DeathDuration() override;
    bool ForceWarn() override;
    bool ForceKill() override;
    int ButtonSpeedChange() override;
    int GetTaunt() override;
    bool ShouldPause() override;
    int Type() override { return kTypeKeyboard; }
    bool IsThisPlayer();

private:
    // Switched on and off by Update, and cleared by SetControllerIndex.
    bool active = false;
};

// Reports no input of any kind, so a seat bound to it can never register, taunt or pause.
class NullController : public Controller {
public:
    // Ignores controllerIndex and reports 0.
    int GetControllerIndex() override { return 0; }
    bool Active() override { return false; }
    void SetColor(float, float, float) override {}
    void SetRumble(float) override {}
    brisvel::Vector4 GetAccelerometer() override { return brisvel::Vector4(); }
    int ShouldRegister() override { return -1; }
    bool ForcingStart() override { return false; }
    bool GetTrigger() override { return false; }
    float DeathDuration() override { return 1.0f; }
    int ButtonSpeedChange() override { return 0; }
    int GetTaunt() override { return -1; }
    bool ShouldPause() override { return false; }
    int Type() override { return kTypeNull; }
};

}  // namespace Pennet
