// The intro scroller's letters: the white font sprites coloured by a rainbow that
// runs along the screen with the scroller's clock, the scene/material vector "time"
// (x: seconds).
VARYING vec4 vColor;
VARYING vec2 vTexCoord;
VARYING vec2 vScreen;

uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;
uniform vec4 time;

#ifdef VERTEX_SHADER
vec4 vsCracktro()
{
    vColor = inColor0;
    vTexCoord = inTexCoord0.xy;
    vScreen = inPosition.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psCracktro()
{
    vec4 t = texture(sColorMap, vTexCoord);
    float phase = vScreen.x / 300.0 - time.x * 2.0;
    vec3 rainbow = 0.5 + 0.5 * cos(6.2831853 * (vec3(0.0, 0.33, 0.67) + phase));
    // Letters lighten towards their top edge.
    rainbow = mix(rainbow, vec3(1.0), 0.25 * fract(vScreen.y / 48.0));
    return vec4(t.rgb * rainbow, t.a) * vColor;
}
#endif
