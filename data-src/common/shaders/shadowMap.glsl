// Renders the depth of shadow casters: the window depth (0 near .. 1 far) in every
// channel of the shadow colour target.
VARYING float vDepth;

uniform mat4 sLocalToProjMatrix;

#ifdef VERTEX_SHADER
vec4 vsShadowMap()
{
    vec4 p = sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
    vDepth = p.w != 0.0 ? p.z / p.w : p.z;
    return p;
}
#endif

#ifdef PIXEL_SHADER
vec4 psShadowMap()
{
    float d = clamp(vDepth, 0.0, 1.0);
    return vec4(d, d, d, 1.0);
}
#endif
