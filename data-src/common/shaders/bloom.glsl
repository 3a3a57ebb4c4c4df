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
// The bright part of the canvas texel at p, the edge texel standing in for any
// beyond it.
vec3 bloomBright(ivec2 p, ivec2 last)
{
    vec3 c = texelFetch(sColorMap, clamp(p, ivec2(0), last), 0).rgb;
    return max(c - vec3(0.55), vec3(0.0));
}

vec4 psBloom()
{
    vec2 uv = vTexCoord;
    vec3 base = texture(sColorMap, uv).rgb;
    // Two rings of eight taps around the texel under the pixel, 4 and 10 texels
    // out, each at the nearest whole texel: the diagonals of the rings land at
    // (3, 3) and (7, 7). Unfiltered reads cost a software rasteriser a quarter of
    // filtered ones, and the glow is too soft to show the difference.
    ivec2 size = textureSize(sColorMap, 0);
    ivec2 last = size - ivec2(1);
    ivec2 p = clamp(ivec2(uv * vec2(size)), ivec2(0), last);
    vec3 inner = bloomBright(p + ivec2(4, 0), last) + bloomBright(p + ivec2(-4, 0), last)
               + bloomBright(p + ivec2(0, 4), last) + bloomBright(p + ivec2(0, -4), last)
               + bloomBright(p + ivec2(3, 3), last) + bloomBright(p + ivec2(-3, 3), last)
               + bloomBright(p + ivec2(3, -3), last) + bloomBright(p + ivec2(-3, -3), last);
    vec3 outer = bloomBright(p + ivec2(10, 0), last) + bloomBright(p + ivec2(-10, 0), last)
               + bloomBright(p + ivec2(0, 10), last) + bloomBright(p + ivec2(0, -10), last)
               + bloomBright(p + ivec2(7, 7), last) + bloomBright(p + ivec2(-7, 7), last)
               + bloomBright(p + ivec2(7, -7), last) + bloomBright(p + ivec2(-7, -7), last);
    vec3 glow = inner * 0.09 + outer * 0.05;
    float strength = 0.8 + 0.25 * sin(time.x);
    return vec4(clamp(base + glow * strength, 0.0, 1.0), 1.0) * vColor;
}
#endif
