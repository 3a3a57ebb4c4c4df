/*
 * Builds a skeleton from its joint records, one owned transform track per joint, and evaluates
 * every joint at a frame into world matrices or world transforms. Both evaluations first refresh
 * the cached local transforms, which are sampled only when the frame changes. They then walk the
 * joints in order, composing each with its parent's result, which has already been appended. The
 * matrix path also builds an unscaled chain in the `unscaled` scratch array, so a joint that
 * declines inherited scale can take its parent's rotation without the parent's scale.
 */
#include "brisvel/anim/AnimSkeleton.h"

#include <cstring>

#include "brisvel/math/Float.h"

namespace brisvel {

namespace {

// The matrix with its first three rows multiplied by the scale.
void ScaleRows(Matrix* m, const Vector3& s) {
    // Row r is multiplied by k[r] in its first three entries only, so the translation column stays
    // as it was; a scale of (2,1,1) doubles just the first row.
    const f32 k[3] = {s.x, s.y, s.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m->m[4 * r + c] *= k[r];
}

// Grows only when the capacity is short and then empties, so repeated evaluation with the same
// joint count reuses the storage; the callers' appends then fill index j for joint j.
void Prepare(FlexArray<TransformMatrix>* a, int count) {
    if (a->capacity < count) a->resize(count);
    a->clear();
}

}  // namespace

AnimSkeleton* AnimSkeleton::CreateFromResourceData(AnimResource* resource, const AnimSkeletonData* recordPointer,
                                                   const unsigned char* base) {
    AnimSkeletonData record;
    // Read by memcpy so the record's address in the blob need not be aligned for the struct.
    std::memcpy(&record, recordPointer, sizeof record);
    AnimSkeleton* skeleton = new AnimSkeleton;
    skeleton->flag = record.flag != 0;
    if (record.numJoints > 0) skeleton->joints.resize(i32(record.numJoints));
    for (u32 j = 0; j < record.numJoints; ++j) {
        AnimJointData data;
        // Joint j lies at jointsOffset + j * sizeof(AnimJointData); the product is widened to 64
        // bits before it is added to base.
        std::memcpy(&data, base + record.jointsOffset + u64(j) * sizeof(AnimJointData), sizeof data);
        Joint joint;
        joint.track = AnimTransform::CreateFromResourceData(resource, &data.transform);
        // The no-parent marker becomes -1, which the evaluators read as "use root".
        joint.parent = data.parent == kAnimNoParent ? -1 : i32(data.parent);
        joint.flags = data.flags;
        // A default transform until the first refresh samples the track.
        joint.cached = Transform();
        skeleton->joints.append(joint);
    }
    return skeleton;
}

AnimSkeleton::~AnimSkeleton() {
    for (Joint& joint : joints) delete joint.track;
}

void AnimSkeleton::updateCachedValues(f32 frame) {
    for (Joint& joint : joints) joint.track->getTransformAtFrame(&joint.cached, frame);
    // Recorded so that refresh can skip resampling for the same frame.
    cachedFrame = frame;
}

void AnimSkeleton::refresh(f32 frame) {
    // Both evaluators call this, so evaluating matrices and transforms at one frame samples the
    // tracks only once.
    if (!Float_AreNearlyEqual(frame, cachedFrame)) updateCachedValues(frame);
}

void AnimSkeleton::getJointMatricesAtFrame(FlexArray<TransformMatrix>* out, f32 frame, const TransformMatrix& root) {
    Prepare(out, joints.count);
    Prepare(&unscaled, joints.count);
    refresh(frame);
    for (int j = 0; j < joints.count; ++j) {
        const Joint& joint = joints[j];
        TransformMatrix m;
        joint.cached.getUnscaledMatrix(&m);
        TransformMatrix s = m;
        ScaleRows(&s, joint.cached.scale);
        // Root joints compose with `root`; other joints use entries already appended for their
        // parents.
        const TransformMatrix& parentUnscaled = joint.parent >= 0 ? unscaled[joint.parent] : root;
        const TransformMatrix& parentScaled = joint.parent >= 0 ? (*out)[joint.parent] : root;
        TransformMatrix world, placed;
        // The unscaled world matrix always comes from the parent's unscaled matrix, so scale never
        // enters this chain.
        Matrix_Mul3x4(&world, parentUnscaled, m);
        if (!(joint.flags & kAnimJointNoScaleInherit)) {
            Matrix_Mul3x4(&placed, parentScaled, s);
        } else {
            // The position follows the scaled parent; the size stays the joint's own.
            world.setTranslation(Matrix_TransformPoint(s.getTranslation(), parentScaled));
            placed = world;
            ScaleRows(&placed, joint.cached.scale);
        }
        unscaled.append(world);
        out->append(placed);
    }
}

// Every joint's transform is composed onto its parent's result. A joint that declines scale takes
// its position from the full parent and is otherwise composed under the parent with the parent's
// scale replaced by root's.
void AnimSkeleton::getJointTransformsAtFrame(FlexArray<Transform>* out, f32 frame, const Transform& root) {
    if (out->capacity < joints.count) out->resize(joints.count);
    out->clear();
    refresh(frame);
    for (int j = 0; j < joints.count; ++j) {
        const Joint& joint = joints[j];
        const Transform& parent = joint.parent >= 0 ? (*out)[joint.parent] : root;
        Transform placed;
        if (!(joint.flags & kAnimJointNoScaleInherit)) {
            Transform_Mul(&placed, parent, joint.cached);
        } else {
            Vector3 p;
            parent.transform(&p, joint.cached.translation);
            Transform unscaledParent = parent;
            unscaledParent.scale = root.scale;
            Transform_Mul(&placed, unscaledParent, joint.cached);
            placed.translation = p;
        }
        out->append(placed);
    }
}

// True as soon as any joint's track reports scale; false for a skeleton without joints.
bool AnimSkeleton::hasScale() const {
    for (const Joint& joint : joints)
        if (joint.track->hasScale()) return true;
    return false;
}

// An index outside 0..count-1 gives false.
bool AnimSkeleton::hasScale(int joint) const { return joint >= 0 && joint < joints.count && joints[joint].track->hasScale(); }

}  // namespace brisvel
