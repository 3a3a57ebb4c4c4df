// The skeleton track of an animation set: one transform track per joint and a
// joint hierarchy in which parents precede their children, evaluated into
// joint matrices (for skinned drawing) or joint transforms. A joint may decline
// its parent's scale: it keeps its own size while its position still moves
// with the scaled parent.
#pragma once

#include "brisvel/anim/AnimCurves.h"
#include "brisvel/anim/AnimData.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Transform.h"

namespace brisvel {

class AnimResource;

class AnimSkeleton {
public:
    struct Joint {
        AnimTransform* track;  // owned
        i32 parent;            // index of the parent joint, -1 for a root
        u32 flags;             // kAnimJointNoScaleInherit
        Transform cached;
    };

    // One joint per joint record, in order; the set must have passed the check
    // (every parent comes before its joint).
    static AnimSkeleton* CreateFromResourceData(AnimResource* resource, const AnimSkeletonData* record,
                                                const unsigned char* base);
    ~AnimSkeleton();
    AnimSkeleton(const AnimSkeleton&) = delete;
    AnimSkeleton& operator=(const AnimSkeleton&) = delete;

    // Samples every joint's track into its cached transform.
    void updateCachedValues(f32 frame);
    // One matrix per joint, in joint order, placed under `root`.
    void getJointMatricesAtFrame(FlexArray<TransformMatrix>* out, f32 frame, const TransformMatrix& root);
    // One transform per joint, in joint order, placed under `root`.
    void getJointTransformsAtFrame(FlexArray<Transform>* out, f32 frame, const Transform& root);

    bool hasScale() const;
    bool hasScale(int joint) const;
    int getNumJoints() const { return joints.count; }
    const Joint& getJoint(int i) const { return joints[i]; }
    bool getFlag() const { return flag; }

private:
    AnimSkeleton() = default;
    // Refreshes the cached transforms unless they are of this frame.
    void refresh(f32 frame);

    FlexArray<Joint> joints;
    FlexArray<TransformMatrix> unscaled;  // scratch: the joints' unscaled world matrices
    bool flag = false;
    f32 cachedFrame = -1.0f;
};

}  // namespace brisvel
