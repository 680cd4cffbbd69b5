/*
 * Checks the compiled eponym table: its names must come in one fixed order, and each entry's
 * spaced and dashed forms must follow from its name. The order test joins every name with ", " and
 * compares the result with one literal. The forms test rebuilds both forms from the name with a
 * hyphen-substitution helper, then checks two literal values that do not depend on that helper.
 */
#include "tables/eponyms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace citeforge::check {
namespace {

// Builds a copy of text, byte by byte, with every ASCII '-' replaced by the whole of with. For
// example, "Newton-Raphson" with "--" gives "Newton--Raphson", and with " - " gives "Newton -
// Raphson". Text without hyphens comes back unchanged.
std::string replace_hyphens(std::string_view text, std::string_view with) {
  std::string out;
  for (char c : text) {
    if (c == '-') {
      out += with;
    } else {
      out += c;
    }
  }
  return out;
}

// The names and their order are fixed: titles are searched name by name in it.
TEST(Eponyms, ListHasTheNamesInOrder) {
  // One literal for the whole list, so that any added, dropped or moved name shows up as a single
  // string mismatch.
  constexpr std::string_view kExpected =
      "Metropolis-Hastings, Newton-Raphson, Wiener-Hopf, Meselson-Stahl, Diffie-Hellman, "
      "Cook-Levin, Hershey-Chase, Faddeev-Popov, Klein-Gordon, Modigliani-Miller, Hahn-Banach, "
      "Hodgkin-Huxley, Biot-Savart, Bekenstein-Hawking, Runge-Kutta, "
      "Broyden-Fletcher-Goldfarb-Shanno, Stone-Weierstrass, Baum-Welch, "
      "Bardeen-Cooper-Schrieffer, Cauchy-Hadamard, Penrose-Hawking, Knuth-Morris-Pratt, "
      "Edmonds-Karp, Yang-Baxter, Lebesgue-Stieltjes, Arrow-Debreu, Ford-Fulkerson, "
      "Perron-Frobenius, Navier-Stokes, Cochran-Mantel-Haenszel, Kolmogorov-Arnold-Moser, "
      "Kelvin-Helmholtz, Shapiro-Wilk, Lax-Milgram, Born-Oppenheimer, Kolmogorov-Smirnov, "
      "Bose-Einstein, Fokker-Planck, Routh-Hurwitz, Gram-Schmidt, Mann-Whitney, "
      "Kullback-Leibler, Hopf-Rinow, Box-Jenkins, Schur-Horn, Lennard-Jones, Durbin-Watson, "
      "Rivest-Shamir-Adleman, Cocke-Younger-Kasami, Heine-Borel, Euler-Lagrange, Hicks-Hansen, "
      "Cauchy-Riemann, Glivenko-Cantelli, Kaldor-Hicks, Clebsch-Gordan, Breusch-Pagan, "
      "Merkle-Hellman, Kruskal-Wallis, Lempel-Ziv-Welch, Franck-Hertz, Cauchy-Schwarz, "
      "Church-Turing, Lempel-Ziv, Ginzburg-Landau, Banach-Tarski, Hopcroft-Tarjan, "
      "Kutta-Joukowski, Stolper-Samuelson, Holm-Bonferroni, Diels-Alder, Euler-Maclaurin, "
      "Henderson-Hasselbalch, Rabin-Karp, Hamilton-Jacobi, Hopcroft-Karp, Michelson-Morley, "
      "Borsuk-Ulam, Brunn-Minkowski, Stern-Gerlach, Rayleigh-Taylor, Bellman-Ford, Boyer-Moore, "
      "Goldman-Hodgkin-Katz, Yule-Walker, Mundell-Fleming, Einstein-Podolsky-Rosen, "
      "Floyd-Warshall, Kerr-Newman, Wess-Zumino, Sturm-Liouville, Welch-Satterthwaite, "
      "Beer-Lambert, Reed-Solomon, Fisher-Yates, Borel-Cantelli, Heine-Cantor, "
      "Needham-Schroeder, Cooley-Tukey, Watson-Crick, Hardy-Littlewood, Wald-Wolfowitz, "
      "Goldwasser-Micali, Shannon-Hartley, Radon-Nikodym, Fermi-Dirac, Jahn-Teller, "
      "Maxwell-Boltzmann, Riemann-Lebesgue, Haber-Bosch, Nyquist-Shannon, Bolzano-Weierstrass, "
      "Benjamini-Hochberg, Curry-Howard, Fubini-Tonelli, Black-Scholes, Lineweaver-Burk, "
      "Cayley-Hamilton, Wiener-Khinchin, Gauss-Seidel, Krein-Milman, Wigner-Eckart, "
      "Avery-MacLeod-McCarty, Yang-Mills, Michaelis-Menten, Hardy-Weinberg, Aharonov-Bohm, "
      "Heckscher-Ohlin, Box-Muller, Hilbert-Schmidt, Karush-Kuhn-Tucker, Hagen-Poiseuille, "
      "Box-Cox, Friedel-Crafts, Gauss-Newton, Cobb-Douglas, Levenberg-Marquardt, "
      "Berlekamp-Massey, Riesz-Fischer, Cartan-Hadamard";
  std::string joined;
  for (const Eponym& eponym : kEponyms) {
    // The separator goes before every name except the first, so the joined text has no leading or
    // trailing comma.
    if (!joined.empty()) joined += ", ";
    joined += eponym.name;
  }
  EXPECT_EQ(joined, kExpected);
}

// Each name carries its spaced search form and its en-dash replacement.
TEST(Eponyms, SpacedAndDashedForms) {
  for (const Eponym& eponym : kEponyms) {
    // Puts the entry's name into every failure message from this iteration.
    SCOPED_TRACE(eponym.name);
    EXPECT_EQ(eponym.spaced, replace_hyphens(eponym.name, " - "));
    EXPECT_EQ(eponym.dashed, replace_hyphens(eponym.name, "--"));
  }
  // Literal spot checks, so a mistake shared by the helper and the table cannot pass unnoticed.
  // Index 15 is the four-name entry, which has three hyphens to replace.
  EXPECT_EQ(kEponyms[15].spaced, "Broyden - Fletcher - Goldfarb - Shanno");
  EXPECT_EQ(kEponyms[1].dashed, "Newton--Raphson");
}

}  // namespace
}  // namespace citeforge::check
