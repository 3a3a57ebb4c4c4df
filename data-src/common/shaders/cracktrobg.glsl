// The intro scroller's background: a slow plasma of deep colours, drawn over the
// whole screen. It reads only the vector "time" (x: seconds), not its texture.
VARYING vec4 vColor;
VARYING vec2 vScreen;

uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;
uniform vec4 time;

#ifdef VERTEX_SHADER
vec4 vsCracktroBg()
{
    vColor = inColor0;
    vScreen = inPosition.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psCracktroBg()
{
    vec2 p = vScreen / 1080.0;
    float t = time.x;
    float v = sin(p.x * 5.0 + t) + sin(p.y * 4.0 - t * 0.7) +
              sin((p.x + p.y) * 3.0 + t * 0.5) + sin(length(p - vec2(0.9, 0.5)) * 7.0 - t * 1.3);
    vec3 c = 0.5 + 0.5 * cos(3.14159265 * (vec3(0.0, 0.25, 0.6) + v * 0.5));
    c *= vec3(0.35, 0.2, 0.55);
    return vec4(c, 1.0) * vec4(1.0, 1.0, 1.0, vColor.a);
}
#endif
