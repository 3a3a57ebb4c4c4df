// A sprite that flickers: the texture tinted by the vertex colour, its brightness
// stepping between full and dimmed with the vector "time" (x: seconds). Without a
// time it shows steadily.
VARYING vec4 vColor;
VARYING vec2 vTexCoord;

uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;
uniform vec4 time;

#ifdef VERTEX_SHADER
vec4 vsFlicker()
{
    vColor = inColor0;
    vTexCoord = inTexCoord0.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psFlicker()
{
    vec4 c = texture(sColorMap, vTexCoord) * vColor;
    float dim = step(0.5, fract(time.x * 12.0)) * step(0.0001, time.x);
    return vec4(c.rgb * (1.0 - 0.45 * dim), c.a);
}
#endif
