// The dialogue's rows as the page's tests expect them on the screen.
export const banner = ["", "Programma per risolvere equazioni di 2° grado", "Equazione nella forma ax²+ bx + c = 0", ""];
export const menu = ["", "*   Space   *         Altro numero", "*   Altro tasto   *     Fine"];
export const twoRoots = "d>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)";
// After the entries 1, -3 and 2.
export const worked = [...banner, "a:1", "b:-3", "c:2", "d=1.000000", twoRoots, "s1=1.000000", "s2=2.000000", ...menu];
