// Zonq's presentation shader: draws the module's 1920x1080 frame to the window.
// The module sets the scene vector "offset": x a value in [0, 11) that changes every
// frame (it seeds the film grain), y the flash: 7 while nothing flashes, falling to 1
// at a full flash (points and match ends), and 110000 when there is no game to show,
// which turns every effect off.
VARYING vec4 vColor;
VARYING vec2 vTexCoord;

uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;
uniform vec4 offset;

#ifdef VERTEX_SHADER
vec4 vsZonq()
{
    vColor = inColor0;
    vTexCoord = inTexCoord0.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
float zonqNoise(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

vec4 psZonq()
{
    // Effects only for a flash value the module can send (1 to 7); an unset or
    // "off" value shows the frame untouched.
    float on = (offset.y >= 1.0 && offset.y < 1000.0) ? 1.0 : 0.0;
    float flash = on * clamp(1.0 / max(offset.y, 1.0) - 1.0 / 7.0, 0.0, 1.0) * (7.0 / 6.0);

    // Colour split that widens with the flash.
    float split = on * (0.0006 + 0.006 * flash);
    vec2 uv = vTexCoord;
    vec3 c;
    c.r = texture(sColorMap, uv + vec2(split, 0.0)).r;
    c.g = texture(sColorMap, uv).g;
    c.b = texture(sColorMap, uv - vec2(split, 0.0)).b;

    // Scan lines, a soft vignette and grain. The scan lines follow a sine of
    // one period every two of the frame's 1080 rows, drawn as two parabolas
    // (within a 255th of the sine everywhere, equal to it at the row centres:
    // 1.0 on even rows, 0.88 on odd ones) at a fraction of the sine's cost.
    float rows = fract(uv.y * 540.0) * 2.0;
    float f = fract(rows);
    float scan = 0.94 + 0.06 * (rows < 1.0 ? 4.0 : -4.0) * f * (1.0 - f);
    vec2 d = uv - vec2(0.5);
    float vignette = 1.0 - 0.35 * dot(d, d);
    float grain = (zonqNoise(uv * 1024.0 + vec2(offset.x, offset.x * 1.7)) - 0.5) * 0.05;
    vec3 shaded = c * scan * vignette + vec3(grain);
    c = mix(c, shaded, on);

    // The flash itself: a white wash.
    c += vec3(0.55 * flash * flash);
    return vec4(clamp(c, 0.0, 1.0), 1.0) * vColor;
}
#endif
