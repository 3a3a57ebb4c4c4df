// One player of a match: a capsule-shaped Box2D body with a foot sensor, a
// kicking foot and an impale sensor, held to its pole by two motorised grip
// joints; its collision filters by team, while ghosting, while the ball is
// to be ignored and after letting go; the contact bookkeeping the contact
// rules call; and its statistics.
#pragma once

#include <box2d/box2d.h>

#include <memory>

#include "Session.h"
#include "Sound.h"
#include "TextureDraw.h"
#include "brisvel/math/Transform.h"
#include "games/Skelvanti/Animation.h"
#include "games/Skelvanti/Stats.h"

class SpriteSheet;

namespace Skelvanti {

class Pole;
class Dust;

class Player {
public:
    static const float _hitBoxWidth, _hitBoxHeight, _density, _restitution, _friction, _deadZone;
    static const float hullDensity;

    // Body animation tables (frames of the body sheet) and the smash flash's.
    static const AnimationData walkAnim, idleAnim, poleIdleAnim, turnAnim, liftoffAnim, landingAnim, fallingAnim,
        fellAnim, kickAnimE, kickAnimNE, kickAnimSE, kickAnimW, kickAnimNW, kickAnimSW, kickAnimS, kickAnimE_hold,
        kickAnimNE_hold, kickAnimSE_hold, kickAnimW_hold, kickAnimNW_hold, kickAnimSW_hold, smashAnimData;

    Player(b2World* world, int sessionIndex, int index, int team, int ignored, SpriteSheet* sheet, Dust* dust);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The team mate whose pole this player may share (slot + 2 mod 4), or none.
    void SetPartner(Player* partner_) { partner = partner_; }

    void SpawnPlayerBody(float x, float y);
    void Respawn(float x, float y, bool hammer, float length, bool shared, bool shortPole);
    void Respawn(float x, float y, bool flag, Pole* pole);

    void SetGhost(bool ghost, float time);
    void UpdateGhostTimer(float dt);
    bool GetGhost() const { return ghost; }
    float GetGhostTimer() const { return ghostTimer; }
    bool JustUnghosted() const { return justUnghosted; }

    void SetBallCollisions(bool on);
    bool ShouldBallCollide() const { return ballCollisionTimer <= 0.0f; }
    float BallCollisionTimer() const { return ballCollisionTimer; }

    // Contact hooks.
    void Land(bool onPole);
    void LiftOff(bool ignored);
    void HammerLand() { hammerContacts = 1; }
    void HammerLiftoff();
    void PoleContactAdjust(int delta);
    void UpdateNormal(b2Contact* contact);
    void WallCollision();

    void OffPole();
    bool ShouldUnshare() const { return unshareRequest; }
    void ResetUnshare() { unshareRequest = false; }
    void UnsharePole();
    void Teleport(float dx, bool withPole);

    // One fixed step after the world step.
    void Update(float dt);

    // Box2D removed a grip joint together with a body.
    void JointGone(b2Joint* joint);
    // The pole this player held went away with its owner.
    void ForgetPole(Pole* gone);

    // Actions, sounds and looks of the player.
    void Kick(b2Vec2 at);
    bool Taunting();
    void TriggerFart();
    void Boost(float strength);
    void SetRunSpeed(float speed) { runSpeed = speed; }
    float RunSpeed() const { return runSpeed; }
    void RumbleBump(float strength, float time);
    void PlayKickSound(float volume);
    void PlayHitSound(float volume);
    void PlayBallSound(float volume);
    void PlayTap(float volume);
    void PlayLandSound(float volume, bool hard);
    void PlayHammerSound(float volume, bool hard);
    void PlayDeathSound(float volume);
    void DisableLandSound() { mayPlayLandSound = false; }
    bool CanPlayLandSound() const { return mayPlayLandSound; }
    bool CanPlayHammerSound() const { return mayPlayHammerSound; }
    bool CanPlayDeathSound() const { return mayPlayDeathSound; }
    void ShowSmash(b2Vec2 at);
    bool ShouldAddFlare() const { return addFlare; }
    void GameOverBody();
    void Silence();
    void LoadComplete();
    void Draw(brisvel::Transform transform, bool faint, bool icons);
    void DrawHandsAgain(brisvel::Transform transform);
    void DrawIconsFront(brisvel::Transform transform);

    // Accessors.
    b2Body* Body() const { return body; }
    Pole* GetPole() const { return pole; }
    b2Body* GetHammer() const;
    bool SharingPole() const { return sharingPole; }
    bool OnFarEnd() const { return onFarEnd; }
    bool OwnsPole() const { return ownsPole; }
    bool OnPole() const { return onPole; }
    bool OnGround() const { return onGround; }
    bool StandingOnPole() const { return standingOnPole; }
    Stats* GetStats() const { return stats.get(); }
    int GetHeadNumber() const { return session.character; }
    void SetActive(bool on) { active = on; }
    bool Active() const { return active; }
    bool Alive() const { return alive; }
    int Team() const { return team; }
    int Index() const { return index; }
    int ControllerNum() const { return controllerNum; }
    const Common::Session::Player& SessionRecord() const { return session; }
    int FootContacts() const { return footContacts; }
    int PoleContacts() const { return poleContacts; }
    int HammerContacts() const { return hammerContacts; }
    b2Vec2 GroundNormal() const { return groundNormal; }
    bool LetGoRequested() const { return letGoRequest; }
    b2RevoluteJoint* GripJoint(int i) const { return i == 0 ? grip1 : grip2; }
    b2Fixture* HullFixture(int i) const { return hull[i]; }
    b2Fixture* KickingFoot() const { return kickingFoot; }
    b2Fixture* FootSensor() const { return footSensor; }
    b2Fixture* ImpaleSensor() const { return impaleSensor; }
    float SmashAlpha() const { return smashAlpha; }
    float RumbleStrength() const { return rumbleStrength; }
    float RumbleTime() const { return rumbleTime; }
    float WalkVolume() const { return walkVolume; }
    float SlideVolume() const { return slideVolume; }
    float BendVolume() const { return bendVolume; }
    float FartTime() const { return fartTime; }
    float TapGate() const { return tapGate; }
    float TauntCooldown() const { return tauntCooldown; }
    float BoostTime() const { return boostTime; }
    float Fade() const { return fade; }
    float Clock() const { return clock; }
    bool PoleLeft() const { return poleLeft; }
    bool Kicking() const { return kicking; }
    bool FootIdle() const { return footIdle; }
    bool BodyLive() const { return bodyLive; }
    const Animation& BodyAnimation() const { return bodyAnimation; }
    b2Vec2 FartPosition() const { return fartPosition; }
    // The kicking foot's centre in the body, in pixels.
    b2Vec2 FootCentre() const;

    // Filters by team: the body's (hull, sensors) and the kicking foot's.
    static b2Filter BodyFilter(int team);
    static b2Filter KickFilter(int team);

    void _FootBoxTo(float fx, float fy);
    static b2Vec2 _Slerp(b2Vec2 a, b2Vec2 b, float t);
    // The player's tint for this frame (advances the flash toggle).
    brisvel::Color32 _Tint(bool dark);
    // The sheets the player is drawn from (null until built).
    SpriteSheet* BodySheet() const { return bodySheet.get(); }
    SpriteSheet* HeadSheet() const { return headSheet.get(); }

private:
    using Effect = Common::Sound::Effect;
    using Persistent = Common::Sound::Persistent;

    void _MakeSounds();
    void _Rumble(float dt);
    void _RaiseDust(bool twice);
    void _Push(float stickX);
    void _SwingPole(float x, float y);
    void _HoldPose(float x, float y);
    static void _PlayOne(Effect* e, float volume);
    void _LoadSheets();
    void _GripPoints(b2Vec2 out[2], float* angle) const;
    void _DrawHands(const brisvel::Transform& t, brisvel::Color32 colour);
    void _DrawForeArm(const brisvel::Transform& t, b2Vec2 from, b2Vec2 to, bool flip, brisvel::Color32 tint);
    void _DrawUpperArm(const brisvel::Transform& t, b2Vec2 shoulder, b2Vec2 elbow, brisvel::Color32 tint);
    // The player's icon at (x, y) metres and its number moved from there by
    // (numberDx, numberDy) metres.
    void _DrawNumberIcon(const brisvel::Transform& t, float x, float y, float numberDx, float numberDy,
                         brisvel::Color32 colour);
    void _OffPole();
    void _SetBallCollisionFilters();
    void _CreateGripJoints(bool farEnd);
    void _DestroyGripJoints();
    void _DestroyOwnPole();
    void _AfterRespawn();
    // Every contact of the world is filtered again at the next step.
    void _RefilterContacts();
    void _ForEachPoleFixture(void (*fn)(b2Fixture*, void*), void* context);

    std::unique_ptr<Stats> stats;
    b2World* world;
    Pole* pole = nullptr;
    bool ownsPole = false;
    bool sharingPole = false, onFarEnd = false, bodyLive = false, shortPole = false;
    float runSpeed = 2100.0f / 64.0f;
    bool onPole = false, onGround = false, standingOnPole = false;
    b2Body* body = nullptr;
    SpriteSheet* sheet;
    Dust* dust;
    Animation bodyAnimation, smashAnimation;
    b2RevoluteJoint* grip1 = nullptr;
    b2RevoluteJoint* grip2 = nullptr;
    float elbows[4] = {};
    int team, index, partnerIndex, controllerNum, sessionController;
    b2Vec2 groundNormal{0.0f, -1.0f};
    float boostStrength = 0.0f, boostTime = 0.0f;
    b2Fixture* hull[2] = {};
    b2Fixture* kickingFoot = nullptr;
    b2Fixture* footSensor = nullptr;
    b2Fixture* impaleSensor = nullptr;
    float rumbleTime = 0.0f, rumbleStrength = 0.0f;
    bool mayPlayLandSound = false, mayPlayHammerSound = true, mayPlayDeathSound = true;
    float bendVolume = 0.0f, slideVolume = 0.0f, clock = 0.0f;
    b2Vec2 fartPosition{0.0f, 0.0f};
    bool fartLeft = false;
    std::unique_ptr<Effect> taps[3], balls[4], deathA, deathB, landHard, landSoft, kickA, kickB, hitA, hitB;
    std::unique_ptr<Persistent> slide, bendA, bendB, walk;
    std::unique_ptr<SpriteSheet> bodySheet, headSheet, fartSheet, numberSheet;
    b2Vec2 rightStick{0.0f, 0.0f};
    bool flashToggle = false;
    bool alive = true, addFlare = false;
    int footContacts = 0, hammerContacts = 0, poleContacts = 0;
    bool footIdle = false, kicking = false, poleLeft = false;
    bool letGoRequest = false, unshareRequest = false;
    bool active = true;
    float ballCollisionTimer = 0.0f;
    float tapGate = 0.0f, walkVolume = 0.0f, tauntCooldown = 0.0f, fartTime = 0.0f, smashAlpha = 0.0f;
    b2Vec2 smashPosition{0.0f, 0.0f};
    bool ghost = false;
    float ghostTimer = -1.0f;
    bool justUnghosted = false;
    float fade = -1.0f;
    Common::Session::Player session;
    Player* partner = nullptr;
};

}  // namespace Skelvanti
