// SecretGame's presentation shader: the frame with a soft glow around its bright
// parts. The module sets the scene vector "time" (x: a phase in radians, 0 to 2π)
// that makes the glow breathe.
VARYING vec4 vColor;
VARYING vec2 vTexCoord;

uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;
uniform vec4 time;

#ifdef VERTEX_SHADER
vec4 vsBloom()
{
    vColor = inColor0;
    vTexCoord = inTexCoord0.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec3 bloomBright(vec2 uv)
{
    vec3 c = texture(sColorMap, uv).rgb;
    return max(c - vec3(0.55), vec3(0.0));
}

vec4 psBloom()
{
    vec2 uv = vTexCoord;
    vec3 base = texture(sColorMap, uv).rgb;
    // Two rings of taps around the pixel, in texels of the 1920x1080 frame.
    vec2 texel = vec2(1.0 / 1920.0, 1.0 / 1080.0);
    vec3 glow = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.78539816;
        vec2 dir = vec2(cos(a), sin(a));
        glow += bloomBright(uv + dir * texel * 4.0) * 0.09;
        glow += bloomBright(uv + dir * texel * 10.0) * 0.05;
    }
    float strength = 0.8 + 0.25 * sin(time.x);
    return vec4(clamp(base + glow * strength, 0.0, 1.0), 1.0) * vColor;
}
#endif
