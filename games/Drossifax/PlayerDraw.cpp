// The fighter's looks: the body sprite and the companion boxes' masks for its state,
// the colours and flashes settled once a frame, and the three layers the room draws
// (the swing trail behind every fighter, the body with its after-images and white copy,
// the energy dots and player number over every fighter).
#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"

namespace Drossifax {

using namespace Constants;

namespace {

// Idle standing animation: a quarter image per frame.
const float kDefaultImageSpeed = 0.25f;
// Float steps of 0.1 and 0.04 land a hair above 0 where whole numbers would reach it.
const float kZero = 1e-4f;
// Played each time the invulnerability copy fades out and restarts.
const int kSoundInvincible = 102;

// DrawPrep and all three draw layers do nothing unless a match exists and is playing.
bool MatchPlaying() {
    const GameStateManager* m = GameStateManager::m_Instance;
    return m && m->playing;
}

// A body or mask of the character's set; the ball has no set and keeps what it has.
void SetBody(GameObject* o, const SpriteInfo* s) {
    if (o && s) o->SetSprite(s);
}

// An alpha of 0 to 1 as a byte, truncated and limited to 0..255.
brisvel::u32 AlphaByte(float alpha) {
    const float v = 255.0f * alpha;
    // A NaN fails v > 0 and gives 0; 0.5 gives 127.5, truncated to 127.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<brisvel::u32>(v);
}

}  // namespace

brisvel::Color32 Player::OwnColour() const { return SlotBlend(slot, shade); }

// A null argument leaves that box's mask as it was, which is how a state keeps its earlier attack
// or throw mask; sNone clears a mask.
void Player::SetMasks(const SpriteInfo* hurt, const SpriteInfo* attackMask, const SpriteInfo* throwMask) {
    if (hurt && hitRect) hitRect->SetSprite(hurt);
    if (attackMask && attackRect) attackRect->SetSprite(attackMask);
    if (throwMask && throwRect) throwRect->SetSprite(throwMask);
}

void Player::CharacterSprite() {
    const SpriteInfo* none = &Sprites::sNone;
    // The ball's throw mask is its own box; any other fighter uses sBounds.
    const SpriteInfo* throwBlock = isBall ? ballThrowBox : &Sprites::sBounds;
    switch (state) {
    case HIT:
        SetBody(this, SpriteSlot(19));
        SetMasks(none, nullptr, nullptr);
        imageSpeed = 0.2f;
        break;
    case LANDED:
    case DUCKING:
        SetBody(this, tumble ? SpriteSlot(26) : duckSprite);
        if (state == DUCKING) {
            SetMasks(SpriteSlot(7), nullptr, nullptr);
            // ringDrop lowers the jump-ring dots in DrawJumps: 16 while ducking, 32 after landing.
            ringDrop = 16;
        } else {
            ringDrop = 32;
        }
        break;
    case DASHING:
        SetBody(this, rollSprite);
        SetMasks(none, nullptr, nullptr);
        imageSpeed = Rec(19);
        break;
    case AIRDASHING:
        SetBody(this, SpriteSlot(11));
        // With dashTimer 20, the threshold is 2: below it no hurt mask, at or above it the roll
        // with a hurt mask.
        if (dashValue < 0.1f * static_cast<float>(dashTimer)) {
            SetMasks(none, nullptr, nullptr);
        } else {
            // The dash sprite and then the roll at every call: the roll restarts at image 0.
            SetBody(this, rollSprite);
            imageSpeed = 0.2f;
            SetMasks(SpriteSlot(1), nullptr, nullptr);
        }
        break;
    case LEAPING:
    case JUMPING:
    case FALLING:
        SetBody(this, jumpSprite);
        SetMasks(SpriteSlot(16), nullptr, throwBlock);
        ringDrop = 0;
        break;
    case HELPLESS:
        // Until image 3 the masks stay as the previous state left them.
        if (imageIndex > 2) SetMasks(SpriteSlot(1), nullptr, nullptr);
        break;
    case TUMBLING:
        if (clashFlag) {
            SetBody(this, SpriteSlot(24));
            tumbleBounce = 0;
            imageSpeed = 0.25f;
        } else if (!tumbleBounce) {
            SetBody(this, SpriteSlot(23));
            // Tumbling animates faster with more damage: hitDamage 80 gives 0.3 images a frame.
            imageSpeed = hitDamage * 0.00375f;
        } else {
            SetBody(this, rollSprite);
            imageSpeed = 0.25f;
            // Keeps the bounce roll within its first four images.
            if (imageIndex > 3) imageIndex = 0;
            dragCurrent = Rec(14);
        }
        SetMasks(SpriteSlot(16), nullptr, none);
        break;
    case HITSTUNNED:
    case HITPAUSED:
        SetBody(this, SpriteSlot(19));
        SetMasks(SpriteSlot(16), nullptr, nullptr);
        imageSpeed = 0.2f;
        break;
    case FASTFALLING:
        SetBody(this, fastFallStarted ? rollSprite : SpriteSlot(18));
        SetMasks(SpriteSlot(16), nullptr, throwBlock);
        break;
    case PREDASHING:
        SetBody(this, SpriteSlot(11));
        SetMasks(none, nullptr, nullptr);
        break;
    case PREJUMPING:
        SetBody(this, SpriteSlot(12));
        SetMasks(SpriteSlot(7), nullptr, nullptr);
        break;
    case STANDING:
        // A standing fighter still sliding faster than 100, or being pushed, shows the run sprite.
        if (std::fabs(xVel) > 100 || push != 0) {
            SetBody(this, SpriteSlot(8));
            imageSpeed = 0.1f;
            SetMasks(SpriteSlot(9), nullptr, nullptr);
        } else {
            SetBody(this, SpriteSlot(0));
            imageSpeed = kDefaultImageSpeed;
            SetMasks(SpriteSlot(2), none, throwBlock);
        }
        ringDrop = 0;
        break;
    case HITLAGGED:
    case CLASH:
        if (attack) {
            SetBody(this, attack->body);
            SetMasks(attack->hurtMask ? attack->hurtMask : none, nullptr, nullptr);
        } else {
            SetMasks(none, nullptr, nullptr);
        }
        // Outside an attack the attack mask is cleared; otherwise it stays as the attack set it.
        if (!inAttack) SetMasks(nullptr, none, nullptr);
        break;
    case FALLINGHELPLESS:
        SetBody(this, SpriteSlot(33));
        SetMasks(SpriteSlot(34), nullptr, nullptr);
        imageSpeed = 0.1f;
        break;
    case WALLHUG:
        SetBody(this, SpriteSlot(11));
        SetMasks(SpriteSlot(1), nullptr, nullptr);
        imageIndex = 0;
        imageSpeed = 0;
        break;
    case RUNNING:
        SetBody(this, SpriteSlot(8));
        SetMasks(SpriteSlot(9), nullptr, nullptr);
        // Speed follows xVel: 500 gives about 0.179; the 0.25 cap is reached near 703.
        imageSpeed = std::min(std::fabs(xVel * 0.00035f) + 0.004f, 0.25f);
        ringDrop = 0;
        break;
    case GETTINGUP:
        SetBody(this, SpriteSlot(28));
        SetMasks(none, nullptr, nullptr);
        if (params) imageSpeed = params->gettingUpImageSpeed;
        break;
    case ROLLING:
        SetBody(this, rollSprite);
        SetMasks(imageIndex >= 4 ? SpriteSlot(1) : none, nullptr, nullptr);
        // Each call slows the roll by 0.002, down to a floor of 0.05.
        imageSpeed = std::max(imageSpeed - 0.002f, 0.05f);
        break;
    case KNOCKED_DOWN:
        SetBody(this, SpriteSlot(27));
        SetMasks(none, nullptr, nullptr);
        break;
    case ATTACK:
    case GRAB:
        if (attack) {
            SetBody(this, attack->body);
            SetMasks(attack->hurtMask ? attack->hurtMask : none, attack->boxMask ? attack->boxMask : none, nullptr);
        } else {
            SetMasks(none, none, nullptr);
        }
        break;
    case GRABBED:
        SetBody(this, SpriteSlot(21));
        SetMasks(SpriteSlot(2), none, nullptr);
        break;
    case HOLDING:
        SetBody(this, SpriteSlot(22));
        SetMasks(SpriteSlot(2), none, nullptr);
        break;
    default:
        break;
    }
}

void Player::DrawPrep() {
    if (!drawn || !MatchPlaying()) return;
    // 1. Sprites face left: a fighter facing right is mirrored.
    xscale = facing == 1 ? -baseScale : baseScale;

    // 2. The last jump flashes the body red: on with every jump used, blinking in
    // 6-frame halves while only the last one is gone.
    if (maxJumps > 1) {
        // With maxJumps 3: 0 or 1 jump used, no flash; 3 used, steady red; 2 used, it toggles
        // whenever helplessFlashStart minus frameCounter is a multiple of 6.
        if (jumpsUsed < maxJumps - 1) helplessFlash = 0;
        else if (jumpsUsed >= maxJumps) helplessFlash = 1;
        else if ((helplessFlashStart - frameCounter) % 6 == 0) helplessFlash = !helplessFlash;
    }

    // 3. A charge past 12 frames flashes white.
    whiteOverlay = 0;
    if (chargeAmount > 12) {
        switch (state) {
        case LEAPING: case JUMPING: case FALLING: case FASTFALLING:
        case DUCKING: case PREJUMPING: case STANDING: case RUNNING:
            // A frame that does not flash raises flashTimer by 1. From -4 that takes five frames
            // to pass 0, then step 6 lowers it 0.1 a frame for about ten white frames, then resets
            // it to -4.
            if (flashTimer > 0) whiteOverlay = 1;
            else flashTimer += 1;
            break;
        default:
            break;
        }
    }

    // 4. A long stun flickers white and then holds its pose.
    if (cancelDelay > 0) {
        if (stunCounter > 100) {
            // Past 100 stun frames, while cancelDelay is positive, the colour swaps between white
            // and the fighter's own on every third frame.
            if (frameCounter % 3 == 0) colour = colour == Colors::White ? OwnColour() : Colors::White;
        } else if (stunCounter > 80) {
            // From 81 to 100 stun frames the pose is held.
            imageSpeed = 0;
        }
    }

    // 5. Invulnerability fades a white copy; a clash shows one for its freeze.
    const float clashAlpha = clashFreeze > 0 ? freezeTimer / clashFreeze + 0.1f : 1.1f;
    if (hitRect && hitRect->invulnerable) {
        whiteOverlay = 1;
        if (state == CLASH) {
            whiteAlpha = clashAlpha;
        } else if (!IsPaused()) {
            // Fades over 25 unpaused frames, then restarts at full with a sound, for as long as
            // the fighter is invulnerable.
            whiteAlpha -= 0.04f;
            if (whiteAlpha <= kZero) {
                whiteAlpha = 1;
                SoundManager::PlaySound(static_cast<SoundEffects>(kSoundInvincible));
            }
        }
    } else if (state == CLASH) {
        whiteOverlay = 1;
        whiteAlpha = clashAlpha;
    } else {
        whiteAlpha = 1;
    }

    // 6. The charge flash's clock, or the body's colour.
    if (whiteOverlay) {
        if (!IsPaused()) {
            flashTimer -= 0.1f;
            // Ends the white phase of the charge flash and starts the five-frame dark count step 3
            // runs.
            if (flashTimer <= kZero) flashTimer = -4;
        }
    } else if (!clashFlag) {
        // While white shows or a clash is on, the colour is left as set, so the stun flicker of
        // step 4 survives.
        colour = helplessFlash ? Colors::Red : OwnColour();
    }
}

void Player::Draw() {
    if (!drawn || !MatchPlaying()) return;
    if (afterOn || afterHeld) DrawTrails();
    const SpriteInfo* body = GetSprite();
    const int frame = static_cast<int>(imageIndex);
    // The jitter offsets shake the body during hit lag.
    DrawManager::DrawSpriteExt(body, frame, x + jitterX, y + jitterY, xscale, yscale, angle, colour, alpha);
    if (whiteOverlay) {
        DrawManager* m = DrawManager::m_Instance;
        // The second draw is made with the manager's white flag on; the flag is turned off again
        // before anything else draws.
        if (m) m->flashWhite = 1;
        DrawManager::DrawSpriteExt(body, frame, x + jitterX, y + jitterY, xscale, yscale, angle, colour, whiteAlpha);
        if (m) m->flashWhite = 0;
    }
    // Above or below the view, an arrow at its edge shows where the fighter is.
    const float top = static_cast<float>(ScreenView[1]);
    const float bottom = static_cast<float>(ScreenView[3]);
    // Above the view, the arrow sits 80 below the top; below it, a flipped arrow sits 48 above the
    // bottom.
    if (y < top)
        DrawManager::DrawSpriteExt(&Sprites::sArrow, 0, x, top + 80, xscale, yscale, 0, colour, 1);
    else if (y > bottom - 32)
        DrawManager::DrawSpriteExt(&Sprites::sArrow, 0, x, bottom - 48, xscale, -yscale, 0, colour, 1);
}

void Player::DrawTrails() {
    // Each after-image keeps its own position, image and x scale, but takes the fighter's current
    // yscale and colour.
    for (const TrailData& t : trails)
        DrawManager::DrawSpriteExt(t.sprite, static_cast<int>(t.imageIndex), t.x, t.y, t.xscale, yscale, 0, colour,
                                   t.alpha);
}

void Player::DrawJumps() {
    if (!drawn || !MatchPlaying() || !params) return;
    const GameStateManager* match = GameStateManager::m_Instance;
    // In 2v2, a number sprite shows frame controller + 1, or 0 with no gamepad, raised higher for
    // POPO.
    if (match->teams2v2) {
        const int controller = gamepad ? gamepad->controller : -1;
        const int frame = controller >= 0 ? controller + 1 : 0;
        const float above = character == POPO ? 48.0f : 24.0f;
        DrawManager::DrawSpriteExt(&Sprites::sAharoni48, frame, x, y - above, 2, 2, 0, colour, 1);
    }

    DrawManager* m = DrawManager::m_Instance;
    // Dots are jumps left minus one: maxJumps 3 with none used draws 2.
    const int n = maxJumps - jumpsUsed - 1;
    if (!m || n <= 0) return;
    // The ring's horizontal offset is mirrored with the facing.
    const float cx = x + static_cast<float>(params->ringOffsetX * facing);
    const float cy = y + ringDrop + 0.5f * baseScale * static_cast<float>(params->ringOffsetY);
    const float radius = 1.25f * (ringSize + dotPulse);
    auto dot = [&](int k, float r) {
        // Dots sit dotAngleStep apart; y is subtracted, so angles turn counterclockwise on a
        // y-down screen.
        const float theta = dotAngle + static_cast<float>(k) * dotAngleStep;
        DrawManager::DrawCircle(cx + radius * std::cos(theta), cy - radius * std::sin(theta), r, false);
    };
    for (int k = 0; k < n; ++k) {
        m->colour = colour;
        dot(k, 2 * baseScale);
        // The jump regained last flashes white as it comes back.
        if (k == n - 1 && dotFlash > 0) {
            // White's colour with its alpha byte replaced: dotFlash 0.5 gives 127.
            m->colour = (Colors::White & 0x00FFFFFFu) | (AlphaByte(dotFlash) << 24);
            dot(k, 2 * baseScale);
        }
    }
    if (whiteOverlay) {
        m->colour = (Colors::White & 0x00FFFFFFu) | (AlphaByte(whiteAlpha) << 24);
        for (int k = 0; k < n; ++k) dot(k, 2.5f * baseScale);
        // Leaves the manager's colour white after the overlay.
        m->colour = Colors::White;
    }
}

void Player::DrawWoosh() {
    if (!drawn || !MatchPlaying()) return;
    if (swingSwitch == 0) return;
    const int next = attackFrame + 1;
    // Draws only while the next frame lies in [swingFirst, attackLength - swingEndMargin): with 2,
    // 10 and 3, that is attackFrame 1 to 5.
    if (!(swingFirst <= next && next < attackLength - swingEndMargin)) return;
    swingFrame = static_cast<float>(attackFrame - swingFirst);
    // Image swingFrame + 1 at half the body's scale.
    DrawManager::DrawSpriteExt(swingSprite, static_cast<int>(swingFrame + 1), x, y, xscale / 2, yscale / 2, angle,
                               colour, swingAlpha);
    // A white copy one frame behind, fading once per drawn frame.
    swingFlash *= 0.925f;
    if (swingFlash > 0)
        DrawManager::DrawSpriteExt(swingSprite, static_cast<int>(swingFrame), x, y, xscale / 2, yscale / 2, angle,
                                   Colors::White, swingFlash);
}

}  // namespace Drossifax
