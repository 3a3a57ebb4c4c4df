// Pennet's characters: the sprite's shading (its brightness) carried in the vertex
// colour, so that one white sheet serves every player colour.
VARYING vec4 vColor;
VARYING vec2 vTexCoord;

uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;

#ifdef VERTEX_SHADER
vec4 vsPennetChar()
{
    vColor = inColor0;
    vTexCoord = inTexCoord0.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psPennetChar()
{
    vec4 t = texture(sColorMap, vTexCoord);
    float shade = dot(t.rgb, vec3(0.299, 0.587, 0.114));
    // Dark lines stay dark; light areas take the player's colour.
    vec3 c = mix(vec3(shade * 0.25), vColor.rgb, smoothstep(0.15, 0.85, shade)) * (0.6 + 0.4 * shade);
    return vec4(c, t.a * vColor.a);
}
#endif
